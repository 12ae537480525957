#pragma once
#include <string>

#include "script/response_box.h"

class ResponseView;

// The engine's view of the console's txtResponse: received text as Latin-1.
class ResponseTextBox : public ResponseBox {
public:
    explicit ResponseTextBox(ResponseView& box) : box_(box) {}

    std::string Text() const override;
    size_t TextLength() const override;
    void SetText(const std::string& text) override;
    void AppendText(const std::string& more) override;

private:
    ResponseView& box_;
};
