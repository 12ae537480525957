#pragma once
#include <functional>
#include <string>

// What the KW pages use of the console window. The pages own no send logic: they act on the port
// selected in the console's port list and send by filling the console's controls and running its
// send. The console window provides this; tests provide a fake.
class KwConsole {
public:
    virtual ~KwConsole() = default;

    // lstPorts.ListIndex: the selected line counted from 0, -1 when none is selected.
    virtual int PortListIndex() = 0;
    // fraCommands.Left in twips. kCommandsHidden makes the file in txtFile the send's work; any
    // other value keeps the command frame the active one, even off the window.
    virtual void SetCommandsLeft(int twips) = 0;
    virtual void SetCommandText(const std::string& text) = 0; // cboCommand.Text
    virtual void SetInCountText(const std::string& text) = 0; // txtInCount.Text
    virtual void SetFileText(const std::string& text) = 0;    // txtFile.Text
    virtual std::string ResponseText() = 0;                    // txtResponse.Text
    // Runs the console's send once with its controls as they stand.
    virtual void AccessToSendCmd() = 0;

    // The selected port: the list index plus one, 0 when nothing is selected.
    int SelectedPort() { return PortListIndex() + 1; }

    static constexpr int kCommandsHidden = -6000;
    // Off the window, yet the active frame: the send takes the command boxes.
    static constexpr int kCommandsOffWindow = -5000;
};

// Where a KW page shows its own lines: its DisplayKWLine or DisplayASLine.
using PageLine = std::function<void(const std::string&)>;
