// tarvik: the download tool.


#include <QApplication>

#include "dltool/dl_globals.h"
#include "dltool/start_settings.h"
#include "dltool/ui/startup_window.h"
#include "platform/paths.h"
#include "platform/qt/qt_dispatcher.h"
#include "program/instance_lock.h"
#include "program/program_entry.h"
#include "usb/usb_settings.h"

int main(int argc, char** argv) {
    platform::Paths::setProgramName("tarvik");
    // Before anything is shown: a second instance ends at once, without needing a display. Its
    // settings tell whether it was given a job (automatic mode), which it then fails.
    const InstanceLock lock(InstanceLock::defaultPath("tarvik"));
    if (lock.otherInstanceRuns())
        return SecondInstanceStatus("tarvik", AutomaticModeAsked(commandLine(argc, argv)));
    QApplication application(argc, argv);
    resetDownloadToolState(); // start from the state the tests reset to
    setUsbSettings(UsbSettings::downloadTool());

    platform::QtDispatcher dispatcher;
    platform::setDispatcher(&dispatcher);
    frmStartup startup({TARVIK_VERSION_MAJOR, TARVIK_VERSION_MINOR, TARVIK_VERSION_REVISION},
                       commandLine(argc, argv), endProcess);
    startup.Form_Load();
    return application.exec();
}
