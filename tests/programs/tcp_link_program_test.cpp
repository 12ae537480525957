#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/sim/sim_printer.h"
#include "tests/support/loopback.h"
#include "tests/support/program_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"
#include "tests/support/within.h"

namespace {

using testsupport::within;

// A loopback listener on a four-digit port (the form Startup.ini keeps), made by hand so that a
// test can fill its queue of connections or shrink its receive buffer. Closed at the end.
class PrinterListener {
public:
    PrinterListener(int backlog, int receiveBuffer = 0) {
        for (int attempt = 0; attempt < 200 && port == 0; ++attempt) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (receiveBuffer > 0)
                ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
            const auto candidate = static_cast<uint16_t>(1100 + (::getpid() * 43 + attempt * 29) % 8800);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(candidate);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(fd, backlog) == 0) {
                port = candidate;
            } else {
                ::close(fd);
                fd = -1;
            }
        }
    }
    ~PrinterListener() {
        if (fd >= 0)
            ::close(fd);
    }
    // A connection the program made within `ms`, or -1.
    int accept(int ms) const {
        pollfd ready{fd, POLLIN, 0};
        return ::poll(&ready, 1, ms) == 1 ? ::accept(fd, nullptr, nullptr) : -1;
    }

    int fd = -1;
    uint16_t port = 0;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string logoOf(size_t size) {
    std::string logo(size, '\0');
    for (size_t i = 0; i < size; ++i)
        logo[i] = static_cast<char>(i * 7);
    return logo;
}

TEST(TcpLinkProgram, ATcpPrinterThatNeverAnswersHoldsTheStartOnlyForTheConnectWait) {
    // Port 1 is a serial printer, port 2 a TCP printer that takes no connection (its queue is
    // full, as when it is switched off). The file on the command line still reaches port 1,
    // once the connect has given up: seconds, not the minutes of an unbounded connect. The run
    // then ends, with the good download's status.
    testsupport::TempFolder folder;
    testsupport::PtyPair pty;
    sim::SimPrinter serialPrinter;
    serialPrinter.servePty(pty.masterFd());
    PrinterListener silent(0);
    ASSERT_NE(silent.port, 0);
    const int queued = testsupport::connectLoopback(silent.port);
    ASSERT_GE(queued, 0);
    folder.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
    folder.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\nTCP=127.0.0.1, " +
                                    std::to_string(silent.port) + ", ON\r\n");
    const std::string logo = logoOf(600);
    folder.write("my logo.lgo", logo);

    const auto start = std::chrono::steady_clock::now();
    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.path(), {"my logo.lgo"});
    ASSERT_TRUE(pelcor.started());
    EXPECT_TRUE(serialPrinter.waitForReceived(logo.size(), 30000)) << pelcor.errorOutput();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(serialPrinter.received(), logo);
    EXPECT_EQ(pelcor.exitWithin(10000), 0) << pelcor.errorOutput();
    ::close(queued);
}

TEST(TcpLinkProgram, APrinterThatStopsReadingFailsTheWriteAndTheRunWithIt) {
    // The printer takes the connection and then reads nothing, so the file cannot go out: the
    // write gives up after its 5 s, and the unattended run ends on that error.
    testsupport::TempFolder folder;
    PrinterListener printer(1, 4096);
    ASSERT_NE(printer.port, 0);
    folder.write("Startup.ini",
                 "[Communication]\r\nTCP=127.0.0.1, " + std::to_string(printer.port) + ", ON\r\n");
    folder.write("big logo.lgo", logoOf(size_t{16} << 20));

    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.path(), {"big logo.lgo"});
    ASSERT_TRUE(pelcor.started());
    const int first = printer.accept(20000);
    ASSERT_GE(first, 0) << pelcor.errorOutput();
    EXPECT_EQ(pelcor.exitWithin(30000), 1);
    // The reason names the port and the file that could not go out.
    const std::string errors = pelcor.errorOutput();
    EXPECT_TRUE(errors.starts_with("pelcor: Port 1 Download File ")) << errors;
    EXPECT_TRUE(errors.ends_with("big logo.lgo: TCP Write Socket Error10060\n")) << errors;
    ::close(first);
}

TEST(TcpLinkProgram, APrinterThatDropsTheIdleLinkIsShownAtOnceAndConnectedAgain) {
    // Port 1 is a serial printer whose script prints the console's lines once the test answers
    // its wait; port 2 is a TCP printer that nothing is sent to. Its drop must reach the console
    // by itself, and the watchdog must connect again.
    testsupport::TempFolder folder;
    testsupport::PtyPair pty;
    sim::SimPrinter consolePrinter;
    consolePrinter.servePty(pty.masterFd());
    sim::SimPrinter tcpPrinter;
    uint16_t tcpPort = 0;
    for (int i = 0; i < 400 && tcpPort == 0; ++i) {
        const auto candidate = static_cast<uint16_t>(1100 + (::getpid() * 53 + i * 23) % 8800);
        if (tcpPrinter.listenTcp(candidate) == candidate)
            tcpPort = candidate;
    }
    ASSERT_NE(tcpPort, 0);
    folder.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
    folder.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\nTCP=127.0.0.1, " +
                                    std::to_string(tcpPort) + ", ON\r\n");
    // Waits for the test's answer, prints the console, and waits for the answer that ends it.
    folder.write("watch.txt", "[UTI\r\nTIME TOUT 300\r\n[WAI\r\nRCVT (1) 0A\r\n"
                              "[UTI\r\nSTAT PRIN\r\n[WAI\r\nRCVT (1) 0A\r\n");

    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.path(), {"watch.txt"});
    ASSERT_TRUE(pelcor.started());
    ASSERT_TRUE(tcpPrinter.waitForConnections(1, 20000)) << pelcor.errorOutput();
    ASSERT_TRUE(consolePrinter.waitForReceived(1, 20000)) << pelcor.errorOutput();

    // Nothing is sent to port 2 after the drop: within a second and a half its line is on the
    // console all the same.
    tcpPrinter.dropLink();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(consolePrinter.send("\x06"));
    ASSERT_TRUE(within(10000, [&] { return contains(consolePrinter.received(), "Attempting to reconnect"); }))
        << consolePrinter.received() << pelcor.errorOutput();
    EXPECT_TRUE(contains(consolePrinter.received(), "TCP connection closed\nAttempting to reconnect\n"))
        << consolePrinter.received();
    EXPECT_EQ(tcpPrinter.received(), "");

    // The watchdog closes the port at once and connects again about 11 s later.
    EXPECT_TRUE(tcpPrinter.waitForConnections(2, 30000)) << pelcor.errorOutput();
    ASSERT_TRUE(consolePrinter.send("\x06")); // the script's last wait ends, and the run with it
    EXPECT_TRUE(pelcor.exitWithin(20000).has_value()) << pelcor.errorOutput();
}

} // namespace
