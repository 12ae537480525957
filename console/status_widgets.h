#pragma once
#include <string>

#include "script/console_line_writer.h"
#include "script/response_box.h"

class QListWidget;
class QPlainTextEdit;

// The console line writer's view of a list widget (the console's lstStatus). Lines are bytes and
// are shown as Latin-1.
class StatusListBox : public StatusList {
public:
    explicit StatusListBox(QListWidget& list) : list_(list) {}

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

// The engine's view of the console's txtResponse: received text as Latin-1.
class ResponseTextBox : public ResponseBox {
public:
    explicit ResponseTextBox(QPlainTextEdit& box) : box_(box) {}

    std::string Text() const override;
    void SetText(const std::string& text) override;

private:
    QPlainTextEdit& box_;
};
