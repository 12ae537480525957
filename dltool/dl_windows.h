#pragma once
#include <string>

class StatusList;

// What the download tool's core asks of its windows. The windows install themselves in MainForm
// and SetupForm when they are created; until then the pointers are null and the core skips the
// window work. Tests install fakes. Window code adds members here as the core needs them.

// The main window, frmMain.
class DownloadMainWindow {
public:
    virtual ~DownloadMainWindow() = default;

    // lstUtilityStatus: the status list every Display line lands in.
    virtual StatusList& lstUtilityStatus() = 0;

    // Minimizes the window (configuration MODE ..., MIN).
    virtual void Minimize() = 0;

    // Disables the button with this control name ("btnSend", "btnSetup", ...).
    virtual void DisableButton(const std::string& controlName) = 0;

    // txtResponse: the response box shows `text` (ResponseText, kept by the core), or adds
    // `text` to what it shows.
    virtual void SetTxtResponse(const std::string& text) = 0;
    virtual void AppendTxtResponse(const std::string& text) = 0;

    // Shows PortSetting in the port label lblPort.
    virtual void UpdatePortDisp() = 0;

    // Restarts the elapsed-time count the window shows.
    virtual void InitializeTimerCount() = 0;

    // The window's mouse pointer: 0 the default arrow, 11 the hourglass.
    virtual void SetMousePointer(int pointer) = 0;

    // A message box with an OK button.
    virtual void MsgBox(const std::string& text) = 0;
};

// The setup window, frmSetup.
class DownloadSetupWindow {
public:
    virtual ~DownloadSetupWindow() = default;

    // chkOPOS.Value = value (0 clear, 1 ticked). A change of value runs the box's click handler,
    // as a click does.
    virtual void SetChkOPOS(int value) = 0;

    // Switches the serial connection on (with bPassIndex set, baud entry Index is selected
    // first) or off; ComOff is CommonBtnOff as the printer baud command calls it.
    virtual void CommonBtnOn(bool bPassIndex, int Index) = 0;
    virtual void CommonBtnOff() = 0;
    virtual void ComOff() = 0;

    // The baud rate selected in cboomBaud ("115200", ...).
    virtual std::string cboomBaud() const = 0;
};

extern DownloadMainWindow* MainForm;
extern DownloadSetupWindow* SetupForm;
