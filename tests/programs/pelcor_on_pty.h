#pragma once
// pelcor's program folder with one port, COM1 switched on, on a pty to the simulated printer.

#include <string>

#include "tests/sim/sim_printer.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

struct PelcorOnPty {
    PelcorOnPty() {
        printer.servePty(pty.masterFd());
        home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
        home.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\n");
    }

    TempFolder home;
    PtyPair pty;
    sim::SimPrinter printer;
};

} // namespace testsupport
