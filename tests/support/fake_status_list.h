#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "console_line/console_line_writer.h"

namespace testsupport {

// A status list that keeps its items, and a KW page that keeps its lines.
class FakeStatusList : public StatusList {
public:
    void AddItem(const std::string& item) override {
        items.push_back(item);
        mostHeld = std::max(mostHeld, items.size());
    }
    int ListCount() const override { return static_cast<int>(items.size()); }
    void SetListIndex(int index) override { selectedHistory.push_back(index); }
    void RemoveItem(int index) override { items.erase(items.begin() + index); }
    void Refresh() override { ++refreshes; }
    void Clear() override { items.clear(); }
    std::string List(int index) const override { return items.at(static_cast<size_t>(index)); }

    std::vector<std::string> items;
    std::vector<int> selectedHistory;
    int refreshes = 0;
    size_t mostHeld = 0; // the most items the list held at once
};

class FakeKwPage : public KwLinePage {
public:
    void DisplayPageLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// Routes DisplayLine to a fresh FakeStatusList for the life of the object.
class CapturedConsole {
public:
    CapturedConsole() {
        consoleOutputs() = ConsoleOutputs{};
        consoleOutputs().lstStatus = &list;
        KwMode = KwAsMode = false;
    }
    ~CapturedConsole() { consoleOutputs() = ConsoleOutputs{}; KwMode = KwAsMode = false; }

    bool contains(const std::string& item) const {
        for (const auto& i : list.items)
            if (i == item)
                return true;
        return false;
    }

    FakeStatusList list;
};

} // namespace testsupport
