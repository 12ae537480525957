#pragma once
#include <optional>
#include <string>

#include "tests/sim/sim_printer.h"
#include "tests/support/program_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

// pelcor's program folder, a pseudo-terminal for a serial port and the simulated printer, for
// runs of pelcor with a file on its command line.
class PelcorFolder {
protected:
    // Runs pelcor with `argument` to its end (at most `endMs`); its exit status, nothing when it
    // did not end. What it wrote to standard error is kept in `errors`.
    std::optional<int> run(const std::string& argument, int endMs) {
        const testsupport::ProgramRun pelcor =
            testsupport::runToEnd(PELCOR_PATH, "PELCOR_HOME", home.path(), {argument}, endMs);
        errors = pelcor.errors;
        return pelcor.status;
    }

    // The printer on the pty, named as COM1 in devices.ini, the one port of Startup.ini, in
    // `state` (ON or OFF).
    void serveOnCom1(const std::string& state = "ON") {
        printer.servePty(pty.masterFd());
        home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
        home.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, " + state + "\r\n");
    }

    testsupport::TempFolder home;
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    std::string errors;
};

// pelcor's program folder with COM1 switched on, on the pty to the simulated printer.
struct PelcorOnPty : PelcorFolder {
    PelcorOnPty() { serveOnCom1(); }
    using PelcorFolder::home;
    using PelcorFolder::printer;
};
