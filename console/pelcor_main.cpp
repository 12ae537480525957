// pelcor: the printer utility.

#include <cstdio>
#include <string>

#include <QApplication>

#include "console/console_send.h"
#include "console/console_window.h"
#include "console/engine_driver.h"
#include "console/pelcor_procedures.h"
#include "console/startup_window.h"
#include "platform/paths.h"
#include "platform/qt/qt_dispatcher.h"
#include "program/instance_lock.h"
#include "program/program_entry.h"
#include "script/capture_counter.h"
#include "script/file_procedures.h"

int main(int argc, char** argv) {
    // Before anything is shown: a second instance ends at once, without needing a display.
    const InstanceLock lock(InstanceLock::defaultPath("pelcor"));
    if (lock.otherInstanceRuns()) {
        std::fprintf(stderr, "pelcor: already running\n");
        return 0;
    }
    QApplication application(argc, argv);
    platform::Paths::setProgramName("pelcor");
    FileCount = 0;
    CounterPresetDone = false;
    LastOpenedFile.clear();
    CmdFromHistory = false;
    const PelcorProcedures procedures;

    platform::QtDispatcher dispatcher;
    platform::setDispatcher(&dispatcher);
    EngineDriver engine(dispatcher);
    frmStartup startup(engine, commandLine(argc, argv), endProcess);
    setMainWindowServices(&startup);
    startup.Form_Load();
    return application.exec();
}
