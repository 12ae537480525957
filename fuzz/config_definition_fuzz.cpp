// Fuzz target for configuration definition lines: the input up to its first line feed is the
// configuration image, every further line is a definition line, and all of them run as one
// read-out. The list must only ever hold pieces of at most 54 characters, and at most 999 of them.
#include <cstdint>
#include <string>
#include <vector>

#include "console/readout/definition_language.h"
#include "console/readout/readout_window.h"
#include "fuzz/fuzz_support.h"

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t imageEnd = input.find('\n');
    CheckingWindow window;
    ConfigDefinitions definitions([&]() -> ConfigReadOutWindow& { return window; }, 1, 0,
                                  input.substr(0, imageEnd));
    if (imageEnd == std::string::npos)
        return 0;
    for (size_t start = imageEnd + 1; start <= input.size();) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        definitions.ProcessConfigEntry(input.substr(start, end - start));
        start = end + 1;
    }
    check(window.StatusItemCount() <= 999);
    return 0;
}
