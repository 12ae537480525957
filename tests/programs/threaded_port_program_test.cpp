// pelcor's TCP and USB printer-class ports, whose replies come through reader threads, against
// the simulated printer: flashes that yield between a block and the arming of its reply, six of
// them at once on every kind of link, and a pending read that Cancel gives up.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/programs/flash_download_check.h"
#include "tests/programs/pelcor_console.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/held_open.h"
#include "tests/support/program_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"
#include "tests/support/within.h"

namespace {

using testsupport::holdsOpen;
using testsupport::within;

using flashcheck::flashedWith;
using flashcheck::flashImage;
using flashcheck::kFlashScript;
using flashcheck::kReset;

TEST(ThreadedPortProgram, AOneMebibyteTcpFlashThatYieldsAfterEveryPassCompletes) {
    testsupport::TempFolder home;
    sim::SimPrinter printer;
    printer.enableDownloads();
    const uint16_t port = printer.listenTcpOnFourDigitPort();
    ASSERT_NE(port, 0);
    home.write("Startup.ini", "[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", ON\r\n");
    const std::string image = flashImage(16);
    home.write("fw.bin", image);
    home.write("flash.txt", kFlashScript);

    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", home.path(), {"flash.txt"});
    ASSERT_TRUE(pelcor.started());
    EXPECT_EQ(pelcor.exitWithin(60000), 0) << pelcor.errorOutput();
    EXPECT_TRUE(flashedWith(printer, image));
}

using pelcorconsole::kButtonPicture;
using pelcorconsole::kFirstFile;
using pelcorconsole::kFirstPortLine;
using pelcorconsole::kSend;
using pelcorconsole::kWaitMs;
using PelcorAtTheConsole = pelcorconsole::PelcorConsole;

TEST_F(PelcorAtTheConsole, SixFlashesAtOnceOnEveryKindOfLinkAllComplete) {
    // COM1, COM2, LPT1, LPT2 and the USB printer-class node on ptys, and a TCP printer; the
    // printer panel's one entry lists the program folder's scripts.
    constexpr int kPtyPorts = 5;
    std::array<testsupport::PtyPair, kPtyPorts> ptys;
    std::array<sim::SimPrinter, kPtyPorts + 1> printers;
    for (int i = 0; i < kPtyPorts; ++i) {
        printers[i].enableDownloads();
        printers[i].servePty(ptys[i].masterFd());
    }
    sim::SimPrinter& tcpPrinter = printers[kPtyPorts];
    tcpPrinter.enableDownloads();
    const uint16_t tcpPort = tcpPrinter.listenTcpOnFourDigitPort();
    ASSERT_NE(tcpPort, 0);
    home.write("devices.ini", "[Devices]\r\nCOM1=" + ptys[0].slavePath() + "\r\nCOM2=" + ptys[1].slavePath() +
                                  "\r\nLPT1=" + ptys[2].slavePath() + "\r\nLPT2=" + ptys[3].slavePath() +
                                  "\r\nUSBLP=" + ptys[4].slavePath() + "\r\n");
    home.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\nCOM2=115200, DTR, ON\r\n"
                              "LPT1=ON\r\nLPT2=ON\r\nUSB=PRINTER CLASS, ON\r\nTCP=127.0.0.1, " +
                                  std::to_string(tcpPort) + ", ON\r\n");
    home.write("SUPrinters.ini", "[Printers]\r\nNumButtons=1,M420\r\nM420=1,Scripts\r\n"
                                 "Scripts=Scripts,Script Selection,.,TXT,button.bmp\r\n");
    home.write("button.bmp", kButtonPicture);
    const std::string image = flashImage(1);
    home.write("fw.bin", image);
    home.write("flash.txt", kFlashScript);

    start();
    click(kFirstFile);
    for (int row = 0; row < kPtyPorts + 1; ++row) {
        // The list shows five lines at a time: the keys reach the sixth as well.
        click(kFirstPortLine);
        for (int down = 0; down < row; ++down)
            screen->press(testsupport::RemoteScreen::kDownKey);
        click(kSend);
    }
    for (size_t i = 0; i < printers.size(); ++i) {
        EXPECT_TRUE(within(30000, [&] { return printers[i].received().ends_with(kReset); }))
            << "port " << i + 1 << " never reset " << pelcor->errorOutput();

        EXPECT_TRUE(flashedWith(printers[i], image)) << "port " << i + 1;
    }
}

TEST_F(PelcorAtTheConsole, AUsbPrinterClassPortWhoseReadWaitsForMoreIsSwitchedOffAfterCancel) {
    // The printer answers 17 of the 20 bytes the command waits for.
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    const std::string request("\x1D\x49\x40\x27", 4);
    printer.addRule(request, "ABCDEFGHIJKLMNOPQ");
    printer.servePty(pty.masterFd());
    home.write("devices.ini", "[Devices]\r\nUSBLP=" + pty.slavePath() + "\r\n");
    home.write("Startup.ini", "[Communication]\r\nUSB=PRINTER CLASS, ON\r\n");

    start();
    ASSERT_TRUE(within(kWaitMs, [&] { return holdsOpen(pelcor->pid(), pty.slavePath()); }));
    sendCommand("1D 49 40 27", "20");
    ASSERT_TRUE(printer.waitForReceived(request.size(), kWaitMs)) << pelcor->errorOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the reply is in; 3 bytes to go

    click(pelcorconsole::kCancel);
    click(kFirstPortLine); // a double click switches the port off
    click(kFirstPortLine);
    EXPECT_TRUE(within(3000, [&] { return !holdsOpen(pelcor->pid(), pty.slavePath()); }))
        << "the port still holds its device";
}

} // namespace
