#pragma once
// pelcor's program folder with a simulated printer behind each port of its Startup.ini: serial
// and parallel ports and the USB printer-class node on ptys named in devices.ini, TCP as a client
// line to a printer listening on loopback.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/sim/sim_printer.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

class PelcorPrinters {
public:
    struct Printer {
        std::string port;         // as the console names it: COM1, LPT1, USB, TCP
        testsupport::PtyPair pty; // the device node; unused by TCP
        uint16_t tcpPort = 0;     // where a TCP printer listens
        sim::SimPrinter printer;  // declared last: it stops before its pty goes
    };

    // `ports` in the order of Startup.ini and of the console's port list: COM1 to COM9, LPT1 to
    // LPT3, USB (the printer-class node) and TCP, each switched on. Printers that cannot listen
    // on loopback leave ready() false.
    explicit PelcorPrinters(const std::vector<std::string>& ports);

    bool ready() const { return ready_; }
    // Whether process `pid` has every port open: its device node open, or its TCP printer
    // connected.
    bool allOpen(pid_t pid) const;

    testsupport::TempFolder home;
    std::vector<std::unique_ptr<Printer>> printers;

private:
    bool ready_ = true;
};
