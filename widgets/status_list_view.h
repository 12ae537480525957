#pragma once
#include <string>

#include "console_line/console_line_writer.h"

class QListWidget;

// A status writer's view of a list widget (the console's lstStatus, a KW page's status list, the
// download tool's lstUtilityStatus, the read-out window's list). Lines are bytes and are shown
// as Latin-1. The view draws the list's rows from then on (StatusRowDelegate).
class StatusListView : public StatusList {
public:
    explicit StatusListView(QListWidget& list);

    void AddItem(const std::string& item) override;
    int ListCount() const override;
    void SetListIndex(int index) override;
    void RemoveItem(int index) override;
    void Refresh() override;
    void Clear() override;
    std::string List(int index) const override;

private:
    QListWidget& list_;
};
