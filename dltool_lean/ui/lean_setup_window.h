#pragma once

#include "dltool/ui/setup_window.h"
#include "dltool_lean/lean_windows.h"

class QCheckBox;

// The lean build's setup window: the download tool's, with the check box chkUSB "USB" in its
// printer frame. Ticked, the tool writes to the printer through its USB module (ConnectionMode
// "USB"): the serial and OPOS controls and the main window's Download, Flash and Boot buttons
// are disabled and the main window's port label shows "USB". Cleared, the mode is "DIRECT", the
// same controls are enabled again and the label shows "Off".
class frmSetupLean : public frmSetup, public LeanSetupWindow {
public:
    explicit frmSetupLean(frmMain& main);
    ~frmSetupLean() override;

    // While USB is ticked the OPOS boxes are not applied again: they would leave USB mode.
    void Form_Activate() override;
    // The start-up configuration; the build holds no port to add. The USB box is then ticked or
    // cleared to match the mode the configuration left.
    void ConfigurePorts() override;
    // The serial switch; while USB is ticked the port label goes on showing "USB".
    void CommonBtnOn(bool bPassIndex, int Index) override;
    void CommonBtnOff() override;
    void SetChkUSB(int value) override;

    void chkUSB_Click();

    QCheckBox* chkUSB;

private:
    void showUsbPort();

    frmMain& main_;
};
