#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/programs/pelcor_console.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/held_open.h"
#include "tests/support/program_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"
#include "tests/support/within.h"

namespace {

using testsupport::heldOpen;
using testsupport::within;

using pelcorconsole::kSend;
using pelcorconsole::kWaitMs;
const std::string kIdentityRequest("\x1d\x49\x40\x27", 4);
const std::string kIdentityReply = "_M420 SIMULATOR  ";

struct Area {
    int left;
    int top;
    int right;
    int bottom;
};
constexpr Area kResponse{534, 334, 886, 506}; // inside the response box
constexpr Area kStatus{108, 328, 504, 578};   // inside the status list

// A printer on a pty that answers the identity request at once.
struct IdentityPrinter {
    IdentityPrinter() {
        printer.addRule(kIdentityRequest, kIdentityReply);
        printer.servePty(pty.masterFd());
    }
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
};

// pelcor at the console, with a look at its response box and status list.
class ConsoleProgram : public pelcorconsole::PelcorConsole {
protected:
    // Pixels in `area` that are not white; -1 when the screen did not come.
    int inkIn(Area area) {
        const std::vector<uint32_t> shot = screen->capture(kWaitMs);
        if (shot.empty())
            return -1;
        int ink = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                ink += shot[static_cast<size_t>(y) * 900 + static_cast<size_t>(x)] != 0xFFFFFF;
        return ink;
    }
};

TEST_F(ConsoleProgram, EachOfThreeSendsOnAParallelPortShowsItsReply) {
    // A printer that answers at once: its reply is in before the port asks for it.
    IdentityPrinter identity;
    testsupport::PtyPair& pty = identity.pty;
    sim::SimPrinter& printer = identity.printer;
    home.write("devices.ini", "[Devices]\r\nLPT1=" + pty.slavePath() + "\r\n");
    home.write("Startup.ini", "[Communication]\r\nLPT1=ON\r\n");
    start();
    ASSERT_TRUE(within(kWaitMs, [&] { return heldOpen(pty.slavePath()); })) << pelcor->errorOutput();

    int shown = inkIn(kResponse);
    for (int send = 1; send <= 3; ++send) {
        SCOPED_TRACE(testing::Message() << "send " << send);
        if (send == 1)
            sendCommand("1D 49 40 27", "17");
        else
            click(kSend);
        ASSERT_TRUE(printer.waitForReceived(kIdentityRequest.size() * static_cast<size_t>(send), kWaitMs))
            << pelcor->errorOutput();
        // The reply is read, and the response box grows by it.
        ASSERT_TRUE(within(kWaitMs, [&] { return pty.queuedAtSlave() == 0; })) << pty.queuedAtSlave();
        const int before = shown;
        ASSERT_TRUE(within(kWaitMs, [&] { return (shown = inkIn(kResponse)) > before; }));
    }
    EXPECT_EQ(printer.received(), kIdentityRequest + kIdentityRequest + kIdentityRequest);
    EXPECT_FALSE(pelcor->exitWithin(0));
}

TEST_F(ConsoleProgram, AnIdlePrinterThatGoesIsShownAndTheNextJobAfterItComesBackArrives) {
    // COM1 is a link in the program folder to the printer's pty, as a device node that comes
    // back under the same name when the printer is plugged in again.
    const std::string link = home.file("printer");
    testsupport::PtyPair firstPty;
    sim::SimPrinter first;
    first.servePty(firstPty.masterFd());
    std::filesystem::create_symlink(firstPty.slavePath(), link);
    home.write("devices.ini", "[Devices]\r\nCOM1=" + link + "\r\n");
    home.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\n");
    start();
    ASSERT_TRUE(within(kWaitMs, [&] { return heldOpen(firstPty.slavePath()); })) << pelcor->errorOutput();
    const int linesBefore = inkIn(kStatus);

    // The printer goes while nothing is sent: the console says so by itself.
    first.stop();
    firstPty.closeMaster();
    EXPECT_TRUE(within(5000, [&] { return inkIn(kStatus) != linesBefore; })) << "the drop was not shown";

    // It comes back; the watchdog opens the port again before anything is sent.
    IdentityPrinter back;
    std::filesystem::remove(link);
    std::filesystem::create_symlink(back.pty.slavePath(), link);
    ASSERT_TRUE(within(kWaitMs, [&] { return heldOpen(back.pty.slavePath()); }))
        << "the port was not opened again: " << pelcor->errorOutput();

    const int shown = inkIn(kResponse);
    sendCommand("1D 49 40 27", "17");
    EXPECT_TRUE(back.printer.waitForReceived(kIdentityRequest.size(), kWaitMs)) << pelcor->errorOutput();
    EXPECT_EQ(back.printer.received(), kIdentityRequest);
    EXPECT_TRUE(within(kWaitMs, [&] { return inkIn(kResponse) > shown; }));
    EXPECT_FALSE(pelcor->exitWithin(0));
}

// An image reply: a 14-byte header whose bytes 11 to 14 hold the image's length, then the image.
std::string imageReply(const std::string& image) {
    std::string header(10, 'H');
    const auto length = static_cast<uint32_t>(image.size());
    for (int i = 0; i < 4; ++i)
        header += static_cast<char>((length >> (8 * i)) & 0xFF);
    return header + image;
}

TEST(PelcorSerialReads, AnImageWhoseHeaderAndDataComeInOneWriteEndsItsWaitAtOnce) {
    testsupport::TempFolder folder;
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    std::string image(300, '\0');
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 13);
    const std::string request("\x1d\x49\x50", 3);
    printer.addRule(request, imageReply(image));
    printer.servePty(pty.masterFd());
    folder.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
    folder.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\n");
    // The preset count is larger than any image; the header tells the real one.
    folder.write("image.txt", "[UTI\r\nSETU RHEX\r\nSETU FILO image.bin\r\nSETU WANU 4000\r\nSETU WRIN 4000\r\n"
                              "[WAI\r\nRCVI 1D 49 50\r\n[UTI\r\nSETU FILC\r\n");

    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.path(), {"image.txt"});
    ASSERT_TRUE(pelcor.started());
    ASSERT_TRUE(printer.waitForReceived(request.size(), kWaitMs)) << pelcor.errorOutput();
    // At once: well before the serial read's own time-out (its size plus 3 s) would end it.
    const std::optional<int> status = pelcor.exitWithin(3000);
    ASSERT_TRUE(status.has_value()) << "the wait did not end: " << pelcor.errorOutput();
    EXPECT_EQ(*status, 0) << pelcor.errorOutput();
    EXPECT_EQ(testsupport::TempFolder::read(folder.file("image.bin")), image);
}

TEST(PelcorSerialReads, ADeviceThatGoesMidReadEndsTheRunWithTheLinkFailure) {
    testsupport::TempFolder folder;
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    printer.addRule(kIdentityRequest, "ABCDEFGHIJ"); // 10 of the 40 bytes waited for
    printer.servePty(pty.masterFd());
    folder.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
    folder.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\n");
    folder.write("wait.txt", "[WAI\r\nRCVT (40) 1D 49 40 27\r\n");

    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.path(), {"wait.txt"});
    ASSERT_TRUE(pelcor.started());
    ASSERT_TRUE(printer.waitForReceived(kIdentityRequest.size(), kWaitMs)) << pelcor.errorOutput();
    ASSERT_TRUE(within(kWaitMs, [&] { return pty.queuedAtSlave() == 0; }));
    printer.stop();
    pty.closeMaster();

    // The read ends with the device's error, and the run with it, naming that error:
    // not by spinning on the dead device until the 25 s bound on a wait in auto mode.
    const std::optional<int> status = pelcor.exitWithin(8000);
    ASSERT_TRUE(status.has_value()) << "the run did not end: " << pelcor.errorOutput();
    EXPECT_EQ(*status, 1);
    // The device may go while the read waits or as the next part of it is asked for.
    EXPECT_TRUE(std::regex_search(pelcor.errorOutput(), std::regex("stopped on line 2: (Start )?Read Error: 1167")))
        << pelcor.errorOutput();
}

} // namespace
