#pragma once
#include <string>

#include "script/response_box.h"

class QPlainTextEdit;

// The engine's view of the console's txtResponse: received text as Latin-1.
class ResponseTextBox : public ResponseBox {
public:
    explicit ResponseTextBox(QPlainTextEdit& box) : box_(box) {}

    std::string Text() const override;
    void SetText(const std::string& text) override;

private:
    QPlainTextEdit& box_;
};
