#include "console/status_widgets.h"
#include "platform/qt/latin1_text.h"

#include <QListWidget>
#include <QPlainTextEdit>

void StatusListBox::AddItem(const std::string& item) { list_.addItem(latin1(item)); }

int StatusListBox::ListCount() const { return list_.count(); }

void StatusListBox::SetListIndex(int index) {
    // Selecting the newest item brings it into view; -1 then leaves nothing selected.
    if (index >= 0 && index < list_.count())
        list_.scrollToItem(list_.item(index));
    list_.setCurrentRow(index);
}

void StatusListBox::RemoveItem(int index) { delete list_.takeItem(index); }

void StatusListBox::Refresh() {
    list_.scrollToBottom();
    list_.viewport()->update();
}

void StatusListBox::Clear() { list_.clear(); }

std::string StatusListBox::List(int index) const {
    const QListWidgetItem* item = list_.item(index);
    return item ? item->text().toLatin1().toStdString() : std::string();
}

std::string ResponseTextBox::Text() const { return box_.toPlainText().toLatin1().toStdString(); }

void ResponseTextBox::SetText(const std::string& text) { box_.setPlainText(latin1(text)); }
