#pragma once
#include <string>
#include <vector>

#include "console/readout/readout_window.h"
#include "fuzz/fuzz_support.h"

// A read-out window for the fuzz targets: its status list checks the bounds of its items and of
// the indices it is given, and no message box may open. Save and Print are not ticked.
class CheckingWindow : public ConfigReadOutWindow {
public:
    void AddStatusItem(const std::string& item) override {
        check(item.size() <= 54);
        items_.push_back(item);
    }
    int StatusItemCount() const override { return static_cast<int>(items_.size()); }
    void RemoveStatusItem(int index) override {
        check(index >= 0 && index < StatusItemCount());
        items_.erase(items_.begin() + index);
    }
    void SelectStatusItem(int index) override { check(index >= -1 && index < StatusItemCount()); }
    void ClearStatus() override { items_.clear(); }
    bool SaveTicked() const override { return false; }
    bool PrintTicked() const override { return false; }
    void ShowSaveFileDialog() override {}
    void ShowMessageBox(const std::string&) override { check(false); }

private:
    std::vector<std::string> items_;
};
