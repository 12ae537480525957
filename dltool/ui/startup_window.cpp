/*
 * Defers creating the main window. Form_Load starts a single-shot 200 ms timer, and its tick stops
 * the timer, then builds, loads and shows the main window, which main_ owns.
 */
#include "dltool/ui/startup_window.h"

namespace {

constexpr int kStartupTickMs = 200;

} // namespace

frmStartup::frmStartup(ProgramVersion version, std::string commandLine, std::function<void(int)> endProcess)
    : version_(version), commandLine_(std::move(commandLine)), endProcess_(std::move(endProcess)) {
    setWindowTitle(QStringLiteral("Startup"));
    tmrStateMachine.setSingleShot(true);
    tmrStateMachine.setInterval(kStartupTickMs);
    QObject::connect(&tmrStateMachine, &QTimer::timeout, [this] { tmrStateMachine_Timer(); });
}

frmStartup::~frmStartup() = default;

void frmStartup::Form_Load() { tmrStateMachine.start(); }

void frmStartup::tmrStateMachine_Timer() {
    tmrStateMachine.stop();
    // A later tick finds main_ already set and returns, so only one main window is ever made.
    if (main_)
        return;
    main_ = std::make_unique<frmMain>(version_, commandLine_, endProcess_);
    main_->Form_Load();
    main_->show();
}
