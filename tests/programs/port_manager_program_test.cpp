#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/programs/pelcor_console.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/privileged_ports.h"
#include "tests/support/program_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"
#include "tests/support/within.h"

namespace {

const std::string kIdentity("\x1d\x49\x40\x27", 4);

// Listens on `port` at a loopback address of this run's own (127.x.y.z), so that other runs can
// listen on the same fixed port at the same moment. The address, "" when none could be had.
std::string listenOnOwnLoopbackAddress(sim::SimPrinter& printer, uint16_t port) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int pick = (::getpid() * 97 + attempt * 131) % 60000;
        const std::string address = "127." + std::to_string(1 + pick % 250) + "." +
                                    std::to_string(pick / 250 % 250) + "." +
                                    std::to_string(1 + attempt % 250);
        if (printer.listenTcp(port, address) == port)
            return address;
    }
    return {};
}

// pelcor, started with the script named on its command line, against the printer of its
// Startup.ini; true once the printer has received `bytes`.
bool scriptReachesPrinter(const testsupport::TempFolder& folder, sim::SimPrinter& printer,
                          const std::string& script, const std::string& bytes,
                          std::string& errors) {
    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.path(), {script});
    const bool received = pelcor.started() && printer.waitForReceived(bytes.size(), 20000);
    errors = pelcor.errorOutput();
    return received && printer.received() == bytes;
}

TEST(PortManagerProgram, TcpPortsOfThreeAndFiveDigitsConnect) {
    // Asked before any thread starts: a user other than root listens on port 515 in a namespace of
    // its own.
    const bool threeDigitPortUsable = testsupport::mayListenOnPort(515);
    for (const uint16_t port : {uint16_t{10001}, uint16_t{515}}) {
        SCOPED_TRACE(port);
        if (port < 1000 && !threeDigitPortUsable)
            GTEST_SKIP() << "this user may not listen on port " << port
                         << ", and the system refuses it a user and network namespace of its own";
        testsupport::TempFolder folder;
        sim::SimPrinter printer;
        const std::string address = listenOnOwnLoopbackAddress(printer, port);
        ASSERT_FALSE(address.empty());
        folder.write("Startup.ini", "[Communication]\r\nTCP=" + address + ", " +
                                        std::to_string(port) + ", ON\r\n");
        folder.write("identity.txt", "[HEX\n1D 49 40 27\n");
        std::string errors;
        EXPECT_TRUE(scriptReachesPrinter(folder, printer, folder.file("identity.txt"), kIdentity,
                                         errors))
            << errors;
        EXPECT_EQ(printer.connections(), 1);
    }
}

TEST(PortManagerProgram, AScriptInAFolderNamedWithLettersBeyondAsciiReachesThePrinter) {
    testsupport::TempFolder folder;
    sim::SimPrinter printer;
    const uint16_t port = printer.listenTcp();
    ASSERT_NE(port, 0);
    folder.write("Startup.ini",
                 "[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", ON\r\n");
    const std::string script =
        folder.write("K\xc3\xbc" "che/Gr\xc3\xbc\xc3\x9f" "e.txt", "[HEX\n4B 75 65 63 68 65 0A\n");
    std::string errors;
    EXPECT_TRUE(scriptReachesPrinter(folder, printer, script, "Kueche\n", errors)) << errors;
}

TEST(PortManagerProgram, EveryPortLineThatCannotBeSetUpIsNamedOnTheConsoleWithItsReason) {
    // Eight lines: COM1 on the printer, COM2 ON on a device that is not there, COM3 to COM8 OFF;
    // lines 7 and 8 are beyond the ports that can be used. The script prints the console.
    testsupport::TempFolder folder;
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    printer.servePty(pty.masterFd());
    folder.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\nCOM2=" + folder.file("no-such-tty") + "\r\n");
    std::string lines = "[Communication]\r\nCOM1=115200, DTR, ON\r\nCOM2=115200, DTR, ON\r\n";
    for (int com = 3; com <= 8; ++com)
        lines += "COM" + std::to_string(com) + "=115200, DTR, OFF\r\n";
    folder.write("Startup.ini", lines);
    folder.write("console.txt", "[UTI\r\nSTAT PRIN\r\n");

    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.path(), {"console.txt"});
    ASSERT_TRUE(pelcor.started());
    EXPECT_TRUE(pelcor.exitWithin(20000).has_value()) << pelcor.errorOutput();
    // The device's open failed with 2 (not found).
    EXPECT_NE(printer.received().find("Port: 2.  Invalid Handle: 2\n"
                                      "Port 7 not available: at most 6 ports can be used\n"
                                      "Port 8 not available: at most 6 ports can be used\n"),
              std::string::npos)
        << printer.received();
}

using PelcorAtTheConsole = pelcorconsole::PelcorConsole;

TEST_F(PelcorAtTheConsole, ADoubleClickOnAPortLinePastTheSixthSaysAtMostSixPortsCanBeUsed) {
    // COM1 on the printer and COM2 to COM7 OFF: line 7 is past the ports that can be used. The
    // one script of the program folder prints the console.
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    printer.servePty(pty.masterFd());
    home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
    std::string lines = "[Communication]\r\nCOM1=115200, DTR, ON\r\n";
    for (int com = 2; com <= 7; ++com)
        lines += "COM" + std::to_string(com) + "=115200, DTR, OFF\r\n";
    home.write("Startup.ini", lines);
    home.write("SUPrinters.ini", "[Printers]\r\nNumButtons=1,M420\r\nM420=1,Scripts\r\n"
                                 "Scripts=Scripts,Script Selection,.,TXT,button.bmp\r\n");
    home.write("button.bmp", pelcorconsole::kButtonPicture);
    home.write("console.txt", "[UTI\r\nSTAT PRIN\r\n");

    start();
    // The last line, scrolled into the list's last row, is double-clicked.
    click(pelcorconsole::kFirstPortLine);
    screen->press(testsupport::RemoteScreen::kEndKey);
    click(pelcorconsole::kLastPortRow);
    click(pelcorconsole::kLastPortRow);
    // Then COM1 runs the script.
    screen->press(testsupport::RemoteScreen::kHomeKey);
    click(pelcorconsole::kFirstFile);
    click(pelcorconsole::kSend);

    // Said once at start-up, and once more for the double-click.
    const std::string notAvailable = "Port 7 not available: at most 6 ports can be used\n";
    const auto timesSaid = [&] {
        const std::string console = printer.received();
        int times = 0;
        for (size_t at = console.find(notAvailable); at != std::string::npos; at = console.find(notAvailable, at + 1))
            ++times;
        return times;
    };
    EXPECT_TRUE(testsupport::within(pelcorconsole::kWaitMs, [&] { return timesSaid() == 2; })) << printer.received();
    EXPECT_EQ(printer.received().find("modComm"), std::string::npos) << printer.received();
}

} // namespace
