#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/sim/sim_printer.h"
#include "tests/support/full_device.h"
#include "tests/support/program_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kIdentityRequest("\x1d\x49\x40\x27", 4);

TEST(PelcorSerialLinks, AShortReplyShowsItsTrueCountAtTheTimeOutAndNothingComesLater) {
    testsupport::TempFolder folder;
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    const std::string reply = "ABCDEFGHIJKLMNOPQ"; // 17 of the 20 bytes waited for
    printer.addRule(kIdentityRequest, reply);
    printer.servePty(pty.masterFd());
    folder.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
    folder.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\n");
    // The status list and the response box go to the printer; the response box once more
    // after the serial read's own time-out (3 s), when a byte still held would have come in.
    folder.write("short.txt", "[UTI\r\nTIME INIT\r\nTIME TOUT 3\r\n"
                              "[WAI\r\nRCVT (20) 1D 49 40 27\r\n"
                              "[UTI\r\nSTAT PRIN\r\nRESP PRIN\r\n"
                              "[DEL\r\n35\r\n"
                              "[UTI\r\nRESP PRIN\r\n");

    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.path(), {"short.txt"});
    ASSERT_TRUE(pelcor.started());
    EXPECT_TRUE(pelcor.exitWithin(30000).has_value()) << pelcor.errorOutput();

    const std::string received = printer.received();
    EXPECT_EQ(received.substr(0, kIdentityRequest.size()), kIdentityRequest);
    const std::string printed = "Total Rcv'd: 17 of  20\nTime out\n" + reply + "\n" + reply + "\n";
    EXPECT_TRUE(received.ends_with(printed)) << received;
}

TEST(PelcorSerialLinks, ALongLineGoesOutAsFastAsThePrinterTakesIt) {
    // 30,000 bytes, far more than a pty holds at once, while the port's idle read is armed: the
    // printer reads as fast as it can, so any pause in the stream is the program's.
    testsupport::TempFolder folder;
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    printer.servePty(pty.masterFd());
    folder.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
    folder.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\n");
    std::string line;
    std::string bytes;
    for (int i = 0; i < 30000; ++i) {
        static const char* const kDigits = "0123456789ABCDEF";
        const int value = 0x20 + i % 0x5F;
        line += std::string{kDigits[value / 16], kDigits[value % 16], ' '};
        bytes += static_cast<char>(value);
    }
    folder.write("long.txt", "[HEX\r\n" + line + "\r\n");

    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.path(), {"long.txt"});
    ASSERT_TRUE(pelcor.started());
    EXPECT_TRUE(printer.waitForReceived(bytes.size(), 20000)) << pelcor.errorOutput();
    EXPECT_EQ(pelcor.exitWithin(20000), 0) << pelcor.errorOutput();
    EXPECT_EQ(printer.received(), bytes);
    const std::vector<sim::WriteRecord> writes = printer.writes();
    int64_t longestGapMs = 0;
    for (size_t i = 1; i < writes.size(); ++i)
        longestGapMs = std::max(longestGapMs, writes[i].atMs - writes[i - 1].atMs);
    EXPECT_LE(longestGapMs, 100) << writes.size() << " reads";
}

TEST(PelcorSerialLinks, AParallelWriteThatFailsEndsTheRunWithTheDevicesError) {
    testsupport::TempFolder folder;
    const std::string device = testsupport::fullDevice(folder.path());
    folder.write("devices.ini", "[Devices]\r\nLPT1=" + device + "\r\n");
    folder.write("Startup.ini", "[Communication]\r\nLPT1=ON\r\n");
    folder.write("logo.lgo", std::string(300, '\x55'));

    // The logo download's first write fails on the device: the unattended run fails with it.
    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.path(), {"logo.lgo"});
    ASSERT_TRUE(pelcor.started());
    EXPECT_EQ(pelcor.exitWithin(20000), 1);
    const std::string errors = pelcor.errorOutput();
    EXPECT_TRUE(errors.starts_with("pelcor: Port 1 Download File ")) << errors;
    EXPECT_TRUE(errors.ends_with("logo.lgo: Start Write Error: 112\n")) << errors;
}

} // namespace
