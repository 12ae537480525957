#pragma once
#include <string>

#include "console/kw_console.h"

class frmMain;

// The console window as the KW pages use it: its port list, command frame, command boxes, file
// name, response box and send.
class MainFormConsole : public KwConsole {
public:
    explicit MainFormConsole(frmMain& form) : form_(form) {}

    int PortListIndex() override;
    void SetCommandsLeft(int twips) override;
    void SetCommandText(const std::string& text) override;
    void SetInCountText(const std::string& text) override;
    void SetFileText(const std::string& text) override;
    std::string ResponseText() override;
    void AccessToSendCmd() override;

private:
    frmMain& form_;
};
