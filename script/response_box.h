#pragma once
#include <string>

// The main window's response box (txtResponse): it shows the received text of the port whose
// data came last. The main window installs it; until then nothing is shown there.
class ResponseBox {
public:
    virtual ~ResponseBox() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

ResponseBox* responseBox();
void setResponseBox(ResponseBox* box); // nullptr: none
