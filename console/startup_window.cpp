#include "console/startup_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QTime>

#include "console/auto_mode.h"
#include "console/console_procedures.h"
#include "console/console_send.h"
#include "console/console_window.h"
#include "console/engine_driver.h"
#include "console/path_text.h"
#include "console/readout/readout_state.h"
#include "console_line/console_line_writer.h"
#include "console_line/run_exit.h"
#include "engine_state/port_state.h"
#include "platform/text_util.h"
#include "platform/win_error.h"
#include "portmgr/port_line.h"
#include "portmgr/port_manager.h"
#include "portmgr/port_switching.h"
#include "portmgr/port_table.h"
#include "portmgr/startup_ini.h"
#include "script/engine_procedures.h"
#include "script/trapped_line.h"

namespace {

constexpr int kStartupTickMs = 200;
constexpr int kAutoModeTickMs = 1000;
constexpr int kMainTickMs = 500;
constexpr int32_t kYieldDivider = 10;

// Whether any port has a script, a download or a write to carry out.
bool anyPortWorking() {
    for (int port = 1; port <= kMaxPorts; ++port) {
        const PortWorkEntry& work = portWork(port);
        if (work.busy() || work.ImageDlActive || work.WritePending)
            return true;
    }
    return false;
}

bool namesIniFile(const std::string& name) {
    return name.size() >= 4 && platform::upperAscii(name.substr(name.size() - 4)) == ".INI";
}

} // namespace

frmStartup::frmStartup(EngineDriver& engine, std::string commandLine,
                       std::function<void(int)> endProcess)
    : engine_(engine), commandLine_(std::move(commandLine)), endProcess_(std::move(endProcess)) {
    tmrStateMachine.setSingleShot(true);
    tmrStateMachine.setInterval(kStartupTickMs);
    tmrAutoMode.setSingleShot(true);
    tmrAutoMode.setInterval(kAutoModeTickMs);
    tmrMain.setInterval(kMainTickMs);
    QObject::connect(&tmrStateMachine, &QTimer::timeout, [this] { tmrStateMachine_Timer(); });
    QObject::connect(&tmrAutoMode, &QTimer::timeout, [this] { tmrAutoMode_Timer(); });
    QObject::connect(&tmrMain, &QTimer::timeout, [this] { tmrMain_Timer(); });
}

frmStartup::~frmStartup() {
    if (scriptWindows() == main_.get())
        setScriptWindows(nullptr);
    engineProcedures().UnloadMainForm = nullptr;
    if (MainForm == main_.get())
        MainForm = nullptr;
    if (StartupForm == this)
        StartupForm = nullptr;
}

void frmStartup::Form_Load() {
    MaxPorts = 1;
    watchdog_.Reset();
    tmrStateMachine.start();
    tmrAutoMode.start();
}

void frmStartup::tmrStateMachine_Timer() {
    tmrStateMachine.stop();
    StartupForm = this;
    // Each reader traps its own failures; a false result only means "show the reasons": the
    // settings' PortErrText, or the reason of every port line that could not be set up.
    const bool settingsRead = Startup();
    const bool devicesReady = settingsRead && ConfigureDevices();
    main_ = std::make_unique<frmMain>(endProcess_);
    MainForm = main_.get();
    setScriptWindows(main_.get());
    engineProcedures().UnloadMainForm = [this] { main_->Form_Unload(); };
    main_->show();
    for (const std::string& refusal : StartupRefusals)
        DisplayLine(refusal);
    if (!settingsRead)
        DisplayLine(PortErrText);
    else if (!devicesReady)
        for (const std::string& failure : ConfigureFailures)
            DisplayLine(failure);
    tmrMain.start();
    YieldDivider = kYieldDivider;
    started_ = true;
    engine_.start();
    if (autoModeDue_)
        runAutoMode();
}

void frmStartup::tmrAutoMode_Timer() {
    tmrAutoMode.stop();
    // The ports are opened with waits that serve the event loop, so this tick can come while the
    // start-up tick still runs: auto mode then starts as soon as the console is up.
    if (!started_) {
        autoModeDue_ = true;
        return;
    }
    runAutoMode();
}

void frmStartup::runAutoMode() {
    autoModeDue_ = false;
    try {
        TakeAutoModeCommandLine(commandLine_);
        if (!AutoMode)
            return;
        if (!CompleteAutoModeText()) {
            RecordRunFailure(RunExit::FileNotOpened, "the file name " + AutoModeText + " cannot be completed");
            main_->Form_Unload();
            return;
        }
        main_->txtFile->setText(pathText(AutoModeText));
        main_->AutoToSendCmd();
        // A script or download that was started ends the run when it ends.
        if (anyPortWorking())
            return;
        if (namesIniFile(AutoModeText))
            endIniAutoMode();
        else
            endAutoModeUnstarted("the file is no script and no download");
    } catch (...) {
        // Nobody is there to go on from here: the run ends with the error.
        RecordRunFailure(RunExit::Failed, trappedLine("frmStartup, auto mode Error: ", ": "));
        main_->Form_Unload();
    }
}

void frmStartup::endIniAutoMode() {
    const IniSent& sent = LastIniSent();
    const auto& readStoredImage = consoleProcedures().ReadStoredImage;
    if (sent.outcome != IniSent::StoredReadOut || !readStoredImage) {
        endAutoModeUnstarted(sent.what);
        return;
    }
    // Nobody presses Get Configuration: the stored image is read out now, and the run ends
    // with it.
    if (const std::optional<std::string> failure = readStoredImage())
        RecordRunFailure(RunExit::Failed,
                         "nothing was read out of " + ConfigQzFile + " for " + AutoModeText + ": " + *failure);
    main_->Form_Unload();
}

void frmStartup::endAutoModeUnstarted(const std::string& why) {
    const int port = main_->selectedPort();
    if (!namesIniFile(AutoModeText) && !PortReady(port)) {
        // A port that is off because it could not be opened at start says why it could not.
        std::string reason = PortErrText;
        if (isPortNumber(port)) {
            const std::string tag = "Port:" + displayNumber(port) + ".";
            for (const std::string& failure : ConfigureFailures)
                if (failure.starts_with(tag))
                    reason += " (opening it at start failed: " + failure + ")";
        }
        RecordRunFailure(RunExit::PortUnavailable, reason);
    } else
        RecordRunFailure(RunExit::Failed, "nothing was started for " + AutoModeText + ": " + why);
    main_->Form_Unload();
}

void frmStartup::tmrMain_Timer() {
    try {
        if (main_)
            main_->lblTimeIs->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
        // A port that was closed or opened again may have work to go on with.
        if (watchdog_.ServiceDuePorts())
            engine_.wake();
    } catch (...) {
        DisplayLine("Timer Error " + std::to_string(platform::lastError()));
    }
}

void frmStartup::UpdatePortDisp() {
    if (main_)
        main_->UpdatePortDisp();
}

void frmStartup::GetSetIndex(bool bSec, int16_t& giSecChannel) {
    if (main_)
        main_->GetSetIndex(bSec, giSecChannel);
}

void frmStartup::InitializeTimeout(int16_t port, int32_t ms) { watchdog_.InitializeTimeout(port, ms); }

bool frmStartup::LinkRecoveryUnderWay(int16_t port) const { return watchdog_.RecoveryUnderWay(port); }
