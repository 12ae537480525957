#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/sim/sim_printer.h"
#include "tests/support/loopback.h"
#include "tests/support/program_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace {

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

std::string logoOf(size_t size) {
    std::string logo(size, '\0');
    for (size_t i = 0; i < size; ++i)
        logo[i] = static_cast<char>(i * 7);
    return logo;
}

TEST(TcpLinkProgram, ATcpPrinterThatNeverAnswersHoldsTheStartOnlyForTheConnectWait) {
    // Port 1 is a serial printer, port 2 a TCP printer that takes no connection (its queue is
    // full, as when it is switched off). The file on the command line still reaches port 1,
    // once the connect has given up: seconds, not the minutes of an unbounded connect.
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
    EXPECT_FALSE(pelcor.exitWithin(300));
    ::close(queued);
}

TEST(TcpLinkProgram, APrinterThatStopsReadingFailsTheWriteAndTheLinkIsOpenedAgain) {
    // The printer takes the connection and then reads nothing, so the file cannot go out: the
    // write gives up, and the link watchdog closes the port and connects again.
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
    // The write's wait, the watchdog's close and its wait before the reopen: about 17 s.
    const int second = printer.accept(40000);
    EXPECT_GE(second, 0) << "the port was not opened again: " << pelcor.errorOutput();
    EXPECT_FALSE(pelcor.exitWithin(300));
    ::close(first);
    if (second >= 0)
        ::close(second);
}

} // namespace
