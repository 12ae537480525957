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
};

// The setup window, frmSetup.
class DownloadSetupWindow {
public:
    virtual ~DownloadSetupWindow() = default;

    // chkOPOS.Value = value (0 clear, 1 ticked). A change of value runs the box's click handler,
    // as a click does.
    virtual void SetChkOPOS(int value) = 0;
};

extern DownloadMainWindow* MainForm;
extern DownloadSetupWindow* SetupForm;
