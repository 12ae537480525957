/*
 * Tests the download tool's binary build mode: after a [SAV] line names an output file, the delay,
 * status, expect, baud, time-out and flash lines become records in that file, while lines such as
 * [HEX] still go to the printer. A later [SAV] is ignored while building, and a failing line stops
 * the run without writing a record.
 */
#include <gtest/gtest.h>

#include "tests/dltool/usb_printer_fixture.h"

namespace {

using BinaryBuild = dltest::DownloadToolUsbTest;

TEST_F(BinaryBuild, SectionsBecomeRecordsWhileOthersStillGoToThePrinter) {
    const std::string out = home.file("build.bin");
    home.write(out, "old content");
    runScript({
        "[SAV] " + out,
        "[DEL] 5",
        "[DEL] 300",
        "[DEL] 200",
        "[STA] ON 06",
        "[STA] off 1D 49",
        "[EXP] 1D 49",
        "[EXP] 1D  49", // the count is that of the bytes written
        "[DL_] 9600",
        "[DL_] 115200",
        "[DL_] restore",
        "[TIM] 200",
        "[HEX] 1D 41",
        "[SAV] other.bin", // ignored while building
    });
    // Each record starts with 1B and a record code. Delay and time-out values are two bytes, low
    // byte first, so 300 (0x012C) is stored as 2C 01. The length is passed explicitly because the
    // records hold zero bytes.
    EXPECT_EQ(testsupport::TempFolder::read(out),
              std::string("\x1B\x01\x05\x00"
                          "\x1B\x01\x2C\x01"
                          "\x1B\x01\xC8\x00"
                          "\x1B\x03\x01\x00\x06"
                          "\x1B\x04\x02\x00\x1D\x49"
                          "\x1B\x02\x02\x00\x1D\x49"
                          "\x1B\x02\x02\x00\x1D\x49"
                          "\x1B\x05\x05"
                          "\x1B\x05\x01"
                          "\x1B\x06"
                          "\x1B\x07\xC8\x00",
                          47));
    EXPECT_EQ(sent(), "\x1D\x41");
    EXPECT_FALSE(SaveFileOpen); // the run's end closes the file
    EXPECT_FALSE(Abort);
}

TEST_F(BinaryBuild, AFlashLineWritesTheImageBetweenItsMarkers) {
    const std::string out = home.file("build.bin");
    home.write("fw.bin", "FIRMWARE");
    runScript({"[SAV] " + out, "[FLA] fw.bin"});
    // Only the two markers go into the file; the image itself is sent to the printer.
    EXPECT_EQ(testsupport::TempFolder::read(out), "\x1B\x09\x1B\x0A");
    EXPECT_EQ(sent(), "FIRMWARE");
    EXPECT_FALSE(Abort);
}

TEST_F(BinaryBuild, ALineThatFailsWritesNoRecord) {
    const std::string out = home.file("build.bin");
    runScript({"[SAV] " + out, "[DEL] 1", "[EXP] 1D 4G"});
    // The [DEL] record written before the bad hex line stays, and the failing line adds none.
    EXPECT_EQ(testsupport::TempFolder::read(out), std::string("\x1B\x01\x01\x00", 4));
    EXPECT_TRUE(shown("Invalid Hex format"));
    EXPECT_TRUE(Abort);

    runScript({"[SAV] " + out, "[DL_] 14400"});
    // The next [SAV] truncates the file, and the bad baud line leaves it empty.
    EXPECT_EQ(testsupport::TempFolder::read(out), "");
    EXPECT_TRUE(shown("Invalid baud rate specified"));

    runScript({"[SAV] " + home.file("no/such/folder/b.bin")});
    EXPECT_TRUE(shown("Error Opening Special Binary File"));
    EXPECT_FALSE(SaveFileOpen);
    EXPECT_TRUE(Abort);
}

} // namespace
