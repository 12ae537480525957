#include "dltool_lean/ui/lean_main_window.h"

#include <QLabel>
#include <QLineEdit>

#include "dltool/data_lines.h"
#include "dltool/dl_globals.h"
#include "dltool_lean/lean_windows.h"
#include "dltool_lean/ui/lean_setup_window.h"
#include "dltool_lean/usb_reset.h"

frmMainLean::frmMainLean(ProgramVersion version, std::string commandLine, std::function<void(int)> endProcess)
    : frmMain(version, std::move(commandLine), std::move(endProcess)) {
    setWindowTitle(QStringLiteral("Download"));
    lblTimeIs->hide();
    txtInCount->hide();
    txtKInCount->hide();
    lblPort->onDoubleClick = nullptr;
}

void frmMainLean::Form_Load() {
    prepareControls();
    // The lean build stops the main timer, ticks the setup window's USB box for a USB link
    // instead of configuring ports, and starts its automatic runs without the pause.
    tmrMain.stop();
    const bool loaded = loadForm([this] {
        if (ConnectionMode != "USB")
            setup().ConfigurePorts();
        else if (LeanSetupForm)
            LeanSetupForm->SetChkUSB(1);
    });
    if (loaded && !ManualMode)
        runAutomaticMode();
}

// The lean build sends the input line as it stands: no wait for a count, no reset line.
void frmMainLean::btnSendInput_Click() {
    sendInput([](const std::string& data) { ProcessDataLine(data); });
}

void frmMainLean::btnReset_Click() { SendUsbReset(); }

std::unique_ptr<frmSetup> frmMainLean::makeSetupWindow() { return std::make_unique<frmSetupLean>(*this); }

void frmMainLean::showModeView(bool functionMode) {
    frmMain::showModeView(functionMode);
    txtInCount->hide();
}
