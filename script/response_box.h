#pragma once
#include <cstddef>
#include <string>

// The main window's response box (txtResponse): it shows the received text of the port whose
// data came last. The main window installs it; until then nothing is shown there. Its text
// changes only through these calls.
class ResponseBox {
public:
    virtual ~ResponseBox() = default;
    virtual std::string Text() const = 0;
    virtual size_t TextLength() const = 0;
    virtual void SetText(const std::string& text) = 0;
    // Adds `more` at the end of the text.
    virtual void AppendText(const std::string& more) = 0;
};

ResponseBox* responseBox();
void setResponseBox(ResponseBox* box); // nullptr: none
