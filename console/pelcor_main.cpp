// pelcor: the printer utility.

#include <string>

#include <QApplication>

#include "console/auto_mode.h"
#include "console/console_send.h"
#include "console/console_window.h"
#include "console/engine_driver.h"
#include "console/pelcor_procedures.h"
#include "console/readout/readout_state.h"
#include "console/startup_window.h"
#include "engine_state/port_state.h"
#include "platform/paths.h"
#include "platform/qt/qt_dispatcher.h"
#include "portmgr/dialog_values.h"
#include "portmgr/port_table.h"
#include "portmgr/startup_ini.h"
#include "program/instance_lock.h"
#include "program/program_entry.h"
#include "script/capture_counter.h"
#include "script/file_procedures.h"
#include "script/program_language.h"
#include "script/response_waits.h"

namespace {

// Every module starts from the state its tests reset it to.
void resetProgramState() {
    resetEngineState();
    resetPortTable();
    resetStartupSettings();
    resetDialogValues();
    resetResponseWaits();
    resetCaptureCounter();
    resetProgramLanguage();
    resetReadOutState();
    LastOpenedFile.clear();
    CmdFromHistory = false;
}

} // namespace

int main(int argc, char** argv) {
    platform::Paths::setProgramName("pelcor");
    resetProgramState();
    // Before anything is shown: a second instance ends at once, without needing a display. A
    // file named on its command line or by the AUTOMODE option is a job, which it then fails.
    const InstanceLock lock(InstanceLock::defaultPath("pelcor"));
    if (lock.otherInstanceRuns()) {
        StartupOther();
        TakeAutoModeCommandLine(commandLine(argc, argv));
        return SecondInstanceStatus("pelcor", AutoMode);
    }
    QApplication application(argc, argv);
    const PelcorProcedures procedures;

    platform::QtDispatcher dispatcher;
    platform::setDispatcher(&dispatcher);
    EngineDriver engine(dispatcher);
    frmStartup startup(engine, commandLine(argc, argv), endProcess);
    setMainWindowServices(&startup);
    startup.Form_Load();
    return application.exec();
}
