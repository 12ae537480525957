// tarvik: the download tool.

#include <unistd.h>

#include <cstdio>
#include <string>

#include <QApplication>

#include "console/instance_lock.h"
#include "dltool/ui/startup_window.h"
#include "platform/paths.h"
#include "platform/qt/qt_dispatcher.h"
#include "usb/usb_settings.h"

namespace {

// The program ends at once, with nothing closed or saved first.
void endProcess(int code) {
    std::fflush(nullptr);
    ::_exit(code);
}

// The arguments that Qt left, joined by blanks: the command line as the program sees it.
std::string commandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything is shown: a second instance ends at once, without needing a display.
    const InstanceLock lock(InstanceLock::defaultPath("tarvik"));
    if (lock.otherInstanceRuns())
        return 0;
    QApplication application(argc, argv);
    platform::Paths::setProgramName("tarvik");
    setUsbSettings(UsbSettings::downloadTool());

    platform::QtDispatcher dispatcher;
    platform::setDispatcher(&dispatcher);
    frmStartup startup({TARVIK_VERSION_MAJOR, TARVIK_VERSION_MINOR, TARVIK_VERSION_REVISION},
                       commandLine(argc, argv), endProcess);
    startup.Form_Load();
    return application.exec();
}
