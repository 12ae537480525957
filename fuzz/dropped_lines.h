#pragma once
#include <string>

#include "console_line/console_line_writer.h"

// A console for the fuzz targets: lines are counted and dropped.
class DroppedLines : public StatusList {
public:
    void AddItem(const std::string&) override { ++count_; }
    int ListCount() const override { return count_; }
    void SetListIndex(int) override {}
    void RemoveItem(int) override { --count_; }
    void Refresh() override {}
    void Clear() override { count_ = 0; }
    std::string List(int) const override { return std::string(); }

private:
    int count_ = 0;
};
