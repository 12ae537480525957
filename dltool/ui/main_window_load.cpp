// Loading the main window (settings, command line, command list, setup window, port, automatic
// runs) and leaving the program.

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "console_line/run_exit.h"
#include "dltool/command_handlers.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/file_handler.h"
#include "dltool/opos.h"
#include "dltool/setup_defaults.h"
#include "dltool/start_settings.h"
#include "dltool/trapped_error.h"
#include "dltool/ui/file_pickers.h"
#include "dltool/ui/main_window.h"
#include "dltool/ui/setup_window.h"
#include "platform/qt/latin1_text.h"

namespace {

// The main timer's tick in milliseconds; each tick runs tmrMain_Timer.
constexpr int kMainTickMs = 100;

} // namespace

bool frmMain::loadForm(const std::function<void()>& configurePorts) {
    // stage names the step running when something throws. The catch shows the trapped error line
    // and then the stage, so a throw in readConfiguration shows "<number>: <description>" followed
    // by "Configuration File Error".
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
        configurePorts();
        // The window is shown only after every step succeeded; a failure leaves it hidden and
        // returns false.
        show();
        return true;
    } catch (...) {
        Display(trappedErrorLine("", ": "));
        Display(stage);
        return false;
    }
}

void frmMain::Form_Load() {
    prepareControls();
    // Port configuration is passed in as a step, so a build that loads in another way can give its
    // own.
    if (!loadForm([this] { setup().ConfigurePorts(); }))
        return;
    // Automatic runs start only after a successful load, with a delay command first.
    if (!ManualMode) {
        DelayCommand("02");
        runAutomaticMode();
    }
}

void frmMain::prepareControls() {
    tmrMain.setInterval(kMainTickMs);
    tmrMain.start();
    txtFrom->clear();
    lblPort->clear();
    lblVersion->setText(QStringLiteral("Version  %1.%2.%3").arg(version_.major).arg(version_.minor).arg(version_.revision));
    ScriptLine = 0;
    try {
        // A failure here is only displayed, and loading goes on.
        drvSelect->setDrive(ProgramDirectory());
        dirSelect->setPath(ProgramDirectory());
    } catch (...) {
        Display(trappedErrorLine("", ": "));
    }
}

void frmMain::setDefaults() {
    ResetStartSettings();
    // Called for its side effect: the setup window exists before the defaults are set.
    setup();
    SetDefaultConfiguration();
}

void frmMain::readConfiguration() { ReadStartSettings(commandLine_); }

void frmMain::loadCommandView() {
    LoadCommandList();
    lstCommands->hide();
    optScript->setChecked(true);
    // setChecked emits no clicked signal, so the Script handler is called directly.
    optScript_Click();
}

// The stored commands from the first row on: item i of the list is row i of the table.
void frmMain::LoadCommandList() {
    try {
        for (const CommandTableRow& row : CommandTable) {
            // The list stops at the first row without a description, so list index and table row
            // stay equal.
            if (row.description.empty())
                break;
            lstCommands->addItem(latin1(row.description));
        }
    } catch (...) {
        Display(trappedErrorLine("", ": "));
        Display("Error loading commands from config file");
    }
}

void frmMain::runAutomaticMode() {
    if (CommandFileName.empty()) {
        std::string reason = "Invalid or missing File";
        // When writing the status record fails, its reason is added to the recorded failure.
        if (StatusRecordOn && !WriteStatusRecord(kResultOther, reason))
            reason += "; " + StatusRecordFailure();
        RecordRunFailure(RunExit::FileNotOpened, reason);
        btnExit_Click();
        return;
    }
    if (!PreFile.empty())
        runFile(PreFile, false);
    // Each later run is skipped once Abort is set; the program still ends through btnExit_Click.
    if (!Abort)
        runFile(CommandFileName, true);
    if (!Abort && !PostFile.empty())
        runFile(PostFile, false);
    btnExit_Click();
}

void frmMain::runFile(const std::string& fileName, bool mayDelete) {
    // The configured value is saved and restored, so only the main file may be deleted and later
    // runs see the setting unchanged.
    const std::string configured = DeleteAfterRun;
    if (!mayDelete)
        DeleteAfterRun = "False";
    txtFrom->setText(latin1(fileName));
    btnSend_Click();
    DeleteAfterRun = configured;
}

void frmMain::btnExit_Click() {
    try {
        Form_Unload();
    } catch (...) {
        Display("Error Closing Port prior to exiting");
        // If unloading throws, the message is shown and the unload is tried once more; a second
        // throw leaves this handler.
        Form_Unload();
    }
}

void frmMain::Form_Unload() {
    tmrMain.stop();
    CloseOPOSIfNotBusy();
    // Form_Unload can run more than once (Exit, then the close event, or the retry in
    // btnExit_Click), so the setup window is unloaded only while it exists.
    if (setup_) {
        setup_->Form_Unload();
        setup_.reset();
    }
    // Without an endProcess function the program is not ended here.
    if (endProcess_)
        endProcess_(0);
}
