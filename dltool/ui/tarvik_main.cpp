// tarvik: the download tool.


#include <QApplication>

#include "dltool/dl_globals.h"
#include "dltool/ui/startup_window.h"
#include "platform/paths.h"
#include "platform/qt/qt_dispatcher.h"
#include "program/instance_lock.h"
#include "program/program_entry.h"
#include "usb/usb_settings.h"

int main(int argc, char** argv) {
    // Before anything is shown: a second instance ends at once, without needing a display.
    const InstanceLock lock(InstanceLock::defaultPath("tarvik"));
    if (lock.otherInstanceRuns())
        return 0;
    QApplication application(argc, argv);
    platform::Paths::setProgramName("tarvik");
    resetDownloadToolState(); // start from the state the tests reset to
    setUsbSettings(UsbSettings::downloadTool());

    platform::QtDispatcher dispatcher;
    platform::setDispatcher(&dispatcher);
    frmStartup startup({TARVIK_VERSION_MAJOR, TARVIK_VERSION_MINOR, TARVIK_VERSION_REVISION},
                       commandLine(argc, argv), endProcess);
    startup.Form_Load();
    return application.exec();
}
