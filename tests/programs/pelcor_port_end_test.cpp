// How pelcor's ports end with an unattended run: the end waits only for ports that have
// something to send, and the ports close without leaving anything watching their descriptors.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/programs/pelcor_folder.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

class PelcorPortEnd : public ::testing::Test, protected PelcorFolder {};

TEST_F(PelcorPortEnd, ATcpLineThatIsOffCostsTheEndNothing) {
    // Port 2 names a printer that is never connected to: it has nothing to send.
    printer.servePty(pty.masterFd());
    home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
    home.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\nTCP=127.0.0.1, 21099, OFF\r\n");
    home.write("one.txt", "[HEX\r\n41\r\n");

    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", home.path(), {"one.txt"});
    ASSERT_TRUE(pelcor.started());
    ASSERT_TRUE(printer.waitForReceived(1, 20000)) << pelcor.errorOutput();
    EXPECT_EQ(pelcor.exitWithin(20000), 0) << pelcor.errorOutput();
    const auto ended = std::chrono::duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // The script's one line is its last step: the program ends promptly after it.
    EXPECT_LT(ended - printer.writes().back().atMs, 1500);
    EXPECT_EQ(printer.received(), "A");
}

TEST_F(PelcorPortEnd, AGoodRunWithASerialAndATcpPortSaysNothingOnStandardError) {
    // The script ends with the last byte of the serial printer's reply, which comes in pieces
    // far enough apart that the program waits for each: it ends, and closes its ports, from
    // within the work that took that byte. The TCP port closes after the serial one, while the
    // event loop goes on.
    sim::SimPrinter tcpPrinter;
    const uint16_t port = tcpPrinter.listenTcpOnFourDigitPort();
    ASSERT_NE(port, 0);
    printer.addRule(std::string("\x1d\x49\x40\x27", 4), "ABCD", {1, 1, 1, 1}, 100);
    printer.servePty(pty.masterFd());
    home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
    home.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\nTCP=127.0.0.1, " +
                                  std::to_string(port) + ", ON\r\n");
    home.write("reply.txt", "[WAI\r\nRCVT (4) 1D 49 40 27\r\n");

    EXPECT_EQ(run("reply.txt", 20000), 0) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(tcpPrinter.connections(), 1);
}

} // namespace
