/*
 * Sets up pelcor's home folder with a simulated printer behind each named port. TCP printers
 * listen on loopback; the others serve a pty whose slave path goes into devices.ini. Every port
 * gets a switched-on line in Startup.ini, and allOpen later checks that a process has reached
 * every printer.
 */
#include "bench/pelcor_printers.h"

#include "tests/support/held_open.h"

PelcorPrinters::PelcorPrinters(const std::vector<std::string>& ports) {
    std::string devices = "[Devices]\r\n";
    std::string startup = "[Communication]\r\n";
    for (const std::string& port : ports) {
        auto& entry = *printers.emplace_back(std::make_unique<Printer>());
        entry.port = port;
        if (port == "TCP") {
            entry.tcpPort = entry.printer.listenTcpOnFourDigitPort();
            // A port of zero means the listen failed, and ANDing keeps ready_ false once any
            // printer fails.
            ready_ = ready_ && entry.tcpPort != 0;
            startup += "TCP=127.0.0.1, " + std::to_string(entry.tcpPort) + ", ON\r\n";
            continue;
        }
        entry.printer.servePty(entry.pty.masterFd());
        if (port == "USB") {
            devices += "USBLP=" + entry.pty.slavePath() + "\r\n";
            startup += "USB=PRINTER CLASS, ON\r\n";
        } else {
            devices += port + "=" + entry.pty.slavePath() + "\r\n";
            // COM lines carry speed and DTR, as in COM2=115200, DTR, ON, while LPT1 gets only
            // LPT1=ON.
            startup += port + (port.starts_with("COM") ? "=115200, DTR, ON\r\n" : "=ON\r\n");
        }
    }
    home.write("devices.ini", devices);
    home.write("Startup.ini", startup);
}

bool PelcorPrinters::allOpen(pid_t pid) const {
    for (const auto& entry : printers) {
        const bool open = entry->port == "TCP" ? entry->printer.connections() > 0
                                               : testsupport::holdsOpen(pid, entry->pty.slavePath());
        if (!open)
            return false;
    }
    return true;
}
