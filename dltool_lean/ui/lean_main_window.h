#pragma once
#include <functional>
#include <memory>
#include <string>

#include "dltool/ui/main_window.h"

// The lean build's main window, captioned "Download": the download tool's main window without
// its timer, clock, expected-count boxes and port label double-click. Loading it configures the
// setup window's serial controls only when the tool is not on USB (on USB it ticks the setup
// window's USB box), and automatic mode starts at once. The keyed Send writes the typed line as
// it is, and Reset Printer sends the reset through the USB module.
class frmMainLean : public frmMain {
public:
    frmMainLean(ProgramVersion version, std::string commandLine, std::function<void(int)> endProcess);

    void Form_Load() override;
    void btnSendInput_Click() override;
    void btnReset_Click() override;

protected:
    std::unique_ptr<frmSetup> makeSetupWindow() override;
    void showModeView(bool functionMode) override;
};
