#include "dltool_lean/ui/lean_main_window.h"

#include <QLabel>
#include <QLineEdit>

#include "dltool/active_run.h"
#include "dltool/data_lines.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/response_box.h"
#include "dltool/timeout_test.h"
#include "dltool/trapped_error.h"
#include "dltool_lean/lean_windows.h"
#include "dltool_lean/ui/lean_setup_window.h"
#include "dltool_lean/usb_reset.h"
#include "platform/qt/latin1_text.h"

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
    tmrMain.stop();
    std::string stage;
    try {
        stage = "Reading Configuration file(s) Error";
        setDefaults();
        stage = "Configuration File Error";
        readConfiguration();
        stage = "Loading Arrays Configuration Error";
        loadCommandView();
        stage = "Loading Setup Form Error";
        setup().Form_Load();
        stage = "Configuring Ports Error";
        if (ConnectionMode != "USB")
            setup().ConfigurePorts();
        else if (LeanSetupForm)
            LeanSetupForm->SetChkUSB(1);
        show();
    } catch (...) {
        Display(trappedErrorLine("", ": "));
        Display(stage);
        return;
    }
    if (!ManualMode)
        runAutomaticMode();
}

void frmMainLean::btnSendInput_Click() {
    if (txtFromInput->text().isEmpty()) {
        Display("Please Input Data to Send");
        return;
    }
    if (lblPort->text().isEmpty()) {
        Display("Please Select Port");
        return;
    }
    if (RefuseWhileBusy())
        return;
    const ActiveRun run;
    try {
        ClearResponseBox();
        StatusReceived.clear();
        ReceiveState = kReceiveCollectText;
        InitEventFlags();
        Abort = false;
        PortBusy = true;
        ProcessDataLine(latin1Bytes(txtFromInput->text()));
    } catch (...) {
        MsgBox(trappedErrorLine("Cmd Err ", ": "));
    }
    PortBusy = false;
}

void frmMainLean::btnReset_Click() { SendUsbReset(); }

std::unique_ptr<frmSetup> frmMainLean::makeSetupWindow() { return std::make_unique<frmSetupLean>(*this); }

void frmMainLean::showModeView(bool functionMode) {
    frmMain::showModeView(functionMode);
    txtInCount->hide();
}
