// kelvor: the lean download tool.


#include <QApplication>

#include "dltool/dl_globals.h"
#include "dltool_lean/lean_procedures.h"
#include "dltool_lean/ui/lean_main_window.h"
#include "platform/paths.h"
#include "platform/qt/qt_dispatcher.h"
#include "program/instance_lock.h"
#include "program/program_entry.h"

int main(int argc, char** argv) {
    // Before anything is shown: a second instance ends at once, without needing a display.
    const InstanceLock lock(InstanceLock::defaultPath("kelvor"));
    if (lock.otherInstanceRuns())
        return 0;
    QApplication application(argc, argv);
    platform::Paths::setProgramName("kelvor");
    resetDownloadToolState(); // start from the state the tests reset to
    InstallLeanProcedures();

    platform::QtDispatcher dispatcher;
    platform::setDispatcher(&dispatcher);
    // The main window is the first window; in automatic mode its load runs the files and ends
    // the program.
    frmMainLean main({KELVOR_VERSION_MAJOR, KELVOR_VERSION_MINOR, KELVOR_VERSION_REVISION}, commandLine(argc, argv),
                     endProcess);
    main.Form_Load();
    return application.exec();
}
