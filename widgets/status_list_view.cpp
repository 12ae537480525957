#include "widgets/status_list_view.h"

#include <QListWidget>

#include "platform/qt/latin1_text.h"
#include "widgets/status_row_delegate.h"

StatusListView::StatusListView(QListWidget& list) : list_(list) {
    list_.setItemDelegate(new StatusRowDelegate(&list_));
}

void StatusListView::AddItem(const std::string& item) {
    auto* row = new QListWidgetItem(latin1(item));
    list_.addItem(row);
    // Adding, removing or scrolling to a row lays the whole list out again, measuring every row
    // that has no size of its own: a row measured once keeps adding a line to a full list cheap.
    row->setSizeHint(list_.sizeHintForIndex(list_.indexFromItem(row)));
}

int StatusListView::ListCount() const { return list_.count(); }

void StatusListView::SetListIndex(int index) {
    // Selecting the newest item brings it into view; -1 then leaves nothing selected.
    if (index >= 0 && index < list_.count())
        list_.scrollToItem(list_.item(index));
    list_.setCurrentRow(index);
}

void StatusListView::RemoveItem(int index) { delete list_.takeItem(index); }

void StatusListView::Refresh() {
    list_.scrollToBottom();
    list_.viewport()->update();
}

void StatusListView::Clear() { list_.clear(); }

std::string StatusListView::List(int index) const {
    const QListWidgetItem* item = list_.item(index);
    return item ? latin1Bytes(item->text()) : std::string();
}
