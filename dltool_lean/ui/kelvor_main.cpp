// kelvor: the lean download tool.


#include <QApplication>

#include "dltool/dl_globals.h"
#include "dltool/start_settings.h"
#include "dltool_lean/lean_procedures.h"
#include "dltool_lean/ui/lean_main_window.h"
#include "platform/paths.h"
#include "platform/qt/qt_dispatcher.h"
#include "program/instance_lock.h"
#include "program/program_entry.h"

int main(int argc, char** argv) {
    platform::Paths::setProgramName("kelvor");
    InstallLeanProcedures();
    // Before anything is shown: a second instance ends at once, without needing a display. Its
    // settings tell whether it was given a job (automatic mode), which it then fails.
    const InstanceLock lock(InstanceLock::defaultPath("kelvor"));
    if (lock.otherInstanceRuns())
        return SecondInstanceStatus("kelvor", AutomaticModeAsked(commandLine(argc, argv)));
    QApplication application(argc, argv);
    resetDownloadToolState(); // start from the state the tests reset to

    platform::QtDispatcher dispatcher;
    platform::setDispatcher(&dispatcher);
    // The main window is the first window; in automatic mode its load runs the files and ends
    // the program.
    frmMainLean main({KELVOR_VERSION_MAJOR, KELVOR_VERSION_MINOR, KELVOR_VERSION_REVISION}, commandLine(argc, argv),
                     endProcess);
    main.Form_Load();
    return application.exec();
}
