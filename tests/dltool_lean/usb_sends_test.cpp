/*
 * Runs command scripts through the lean fixture's runScript against a fake USB printer. It checks
 * writes, pipe opens, the recorded run failure and exit, and the DLStatus.txt records. Each line
 * opens both pipes, writes and closes, while a logo download holds one open for its header and
 * both chunks. A send that cannot reach the printer, or one made in DIRECT or OPOS mode, stops the
 * run and records a cause, a port-unavailable text, or both. A reset line waits, then opens the
 * native interface to see whether the printer came back. Failed runs restore no baud rate, and
 * OPOS lines do nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console_line/run_exit.h"
#include "dltool/run_failure.h"
#include "dltool_lean/usb_writes.h"
#include "platform/win_error.h"
#include "tests/dltool_lean/lean_fixture.h"

namespace {

using leantest::kReadPipe;
using leantest::kWritePipe;

class UsbSends : public leantest::LeanTest {};

// Deterministic bytes that include zero: byte i is i*7 mod 251, so bytes 0, 1 and 36 hold 0, 7 and
// 1.
std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
}

TEST_F(UsbSends, EachLineOpensWritesAndClosesAndADownloadHoldsThePipesOpenOnce) {
    const std::string logo = pattern(300);
    home.write("logo.lgo", logo);
    // The LOG line with 2 becomes a three-byte header, then a 256-byte chunk and a 44-byte rest of
    // the 300-byte file, all in one open; three lines give three pipe pairs.
    runScript({"[HEX] 1D 49 40", "[TEXT] Hello", "[LOG] 2 logo.lgo"});

    EXPECT_FALSE(Abort) << statusLines().back();
    EXPECT_EQ(usb.writes(), (std::vector<std::string>{"\x1D\x49\x40", "Hello\n", "\x1D\x23\x02", logo.substr(0, 256),
                                                      logo.substr(256)}));
    EXPECT_EQ(usb.pipesOpened(),
              (std::vector<std::string>{kWritePipe, kReadPipe, kWritePipe, kReadPipe, kWritePipe, kReadPipe}));
    EXPECT_EQ(usb.pipesAlive(), 0);
    EXPECT_TRUE(usb.readSizes().empty());
    EXPECT_NE(statusRecords().find("Download OK"), std::string::npos);
}

// A send that cannot reach the printer is a failed run, not a quiet one.
TEST_F(UsbSends, ASendThatDoesNotReachThePrinterStopsTheRun) {
    struct Case {
        const char* name;
        void (*arrange)(testsupport::FakeUsb&);
        const char* connectionMode;
        const char* line;
        const char* shown;
        size_t pipesOpened;
        const char* unavailable; // how the run's end names the missing port, "" when it was there
        const char* cause;       // the run's failure cause; "" when the port's absence says it all
    };
    // The no-printer cause names the port and adds a hint after the listing error.
    const char* const noPrinter =
        "port USB: EnumDevError: 259 - no printer on the native USB driver: is it switched on and plugged in?";
    // A listing failure opens no pipe. A refused write opens one pair and records only a cause.
    // DIRECT and OPOS open nothing and report the port as unavailable, with an empty cause.
    const std::vector<Case> cases = {
        {"no printer", [](testsupport::FakeUsb& usb) { usb.failList(platform::kErrorNoMoreItems); }, "USB",
         "[HEX] 1D 49 40", "EnumDevError: 259", 0, noPrinter, noPrinter},
        {"write refused", [](testsupport::FakeUsb& usb) { usb.failWrites(platform::kErrorDeviceNotConnected); }, "USB",
         "[TEXT] Hello", "Invalid Write 1167", 2, "", "port USB: Invalid Write 1167"},
        {"download refused", [](testsupport::FakeUsb& usb) { usb.failWrites(platform::kErrorSemTimeout); }, "USB",
         "[BIN] image.bin", "Invalid Write 121", 2, "", "port USB: Invalid Write 121"},
        {"USB box cleared", [](testsupport::FakeUsb&) {}, "DIRECT", "[HEX] 1D 49 40",
         "USB Port not selected, nothing sent", 0, "port USB: USB Port not selected, nothing sent", ""},
        {"OPOS text", [](testsupport::FakeUsb&) {}, "OPOS", "[TEXT] Hello", "USB Port not selected, nothing sent", 0,
         "port USB: USB Port not selected, nothing sent", ""},
        {"OPOS bitmap", [](testsupport::FakeUsb&) {}, "OPOS", "[BMP] 1 pic.bmp", "USB Port not selected, nothing sent",
         0, "port USB: USB Port not selected, nothing sent", ""},
    };
    // Files named by the BIN and BMP cases.
    home.write("image.bin", pattern(600));
    home.write("pic.bmp", pattern(40));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeUsb printer;
        printer.addInterface(leantest::kPrinterPath);
        c.arrange(printer);
        SetUsbModuleBackend(printer.factory());
        ConnectionMode = c.connectionMode;
        mainWindow.status.items.clear();

        // The HEX line after the failing line must not go out either, which is why
        // printer.writes() stays empty.
        runScript({c.line, "[HEX] 1B 40"});
        EXPECT_TRUE(shown(c.shown));
        EXPECT_TRUE(shown("Error or operator requested Cancel.  Closing File "));
        EXPECT_TRUE(printer.writes().empty());
        EXPECT_EQ(printer.pipesAlive(), 0);
        EXPECT_EQ(printer.pipesOpened().size(), c.pipesOpened);
        EXPECT_EQ(lean::PortUnavailable(), c.unavailable);
        EXPECT_EQ(RunFailureCause(), c.cause);
    }
    // No run in the loop recorded Download OK.
    EXPECT_EQ(statusRecords().find("Download OK"), std::string::npos);
}

// One rule for a printer that is not there, however far the program got: missing before any
// send reached it, the port is unavailable (3); gone after that, the step that meets the loss
// fails with the port's error (1).
TEST_F(UsbSends, APrinterGoneAfterASendReachedItIsADeviceError) {
    const std::string noPrinter =
        "port USB: EnumDevError: 259 - no printer on the native USB driver: is it switched on and plugged in?";
    for (const bool reachedBefore : {false, true}) {
        SCOPED_TRACE(reachedBefore ? "reached before" : "never reached");
        PrinterReached = false;
        if (reachedBefore)
            runScript({"[HEX] 1B 40"});
        usb.failList(platform::kErrorNoMoreItems);
        // ManualMode is cleared before the run whose exit and failure are then checked.
        ManualMode = false;
        ForgetRunFailure();
        runScript({"[MES] first", "[HEX] 1B 40"});
        // Listing is restored so the next pass's first run finds the printer.
        usb.failList(0);

        EXPECT_EQ(RunFailureCause(), noPrinter);
        EXPECT_EQ(RecordedRunExit(), reachedBefore ? RunExit::Failed : RunExit::PortUnavailable);
        EXPECT_EQ(RecordedRunFailure(),
                  reachedBefore ? "command file main.txt failed on line 2: " + noPrinter : noPrinter);
    }
    ForgetRunFailure();
}

TEST_F(UsbSends, AResetLineResetsThePrinterAndGivesItTimeToComeBack) {
    const int64_t start = time.clock.nowMs();
    runScript({"[HEX] 1D FF", "[HEX] 1B 40"});

    EXPECT_FALSE(Abort) << statusLines().back();
    EXPECT_EQ(usb.writes(), (std::vector<std::string>{"\x1D\xFF", "\x1B\x40"}));
    // The reset line costs at least 8800 ms on the fake clock, and the port label is set to USB
    // twice along the way.
    EXPECT_GE(time.clock.nowMs() - start, 8800);
    EXPECT_EQ(PortSetting, "USB");
    EXPECT_EQ(mainWindow.portLabels, (std::vector<std::string>{"USB", "USB"}));
}

// The lean build holds no link, so it learns whether the printer came back from a reset by
// opening the native interface once the link restart's waits are over. A printer that is not
// there then fails the reset's line, whether or not a line follows; one that is there fails
// nothing.
TEST_F(UsbSends, AResetThePrinterDoesNotComeBackFromFailsItsLine) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool comesBack;
        int failedLine; // 0 when the run goes well
        std::vector<std::string> writes;
        size_t pipesOpened;
    };
    const std::vector<Case> cases = {
        {"last line, printer gone", {"[HEX] 1B 40", "[HEX] 1D FF"}, false, 2, {"\x1B\x40", "\x1D\xFF"}, 4},
        {"last line, printer back", {"[HEX] 1B 40", "[HEX] 1D FF"}, true, 0, {"\x1B\x40", "\x1D\xFF"}, 6},
        {"a line follows, printer gone", {"[HEX] 1D FF", "[HEX] 1B 40"}, false, 1, {"\x1D\xFF"}, 2},
    };
    const std::string noPrinter =
        "port USB: EnumDevError: 259 - no printer on the native USB driver: is it switched on and plugged in?";
    ManualMode = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeUsb printer;
        printer.addInterface(leantest::kPrinterPath);
        SetUsbModuleBackend(printer.factory());
        ForgetRunFailure();
        // DLStatus.txt is removed so each case finds only its own record.
        std::filesystem::remove(home.file("DLStatus.txt"));
        // The printer goes at the run's first wait, the 800 ms after the reset was written.
        if (!c.comesBack)
            time.dispatcher->post([&printer] { printer.failList(platform::kErrorNoMoreItems); });

        runScript(c.lines);
        EXPECT_EQ(printer.writes(), c.writes);
        EXPECT_EQ(printer.pipesOpened().size(), c.pipesOpened);
        EXPECT_EQ(printer.pipesAlive(), 0);
        // Success is checked through Abort, the recorded exit and the Download OK record; failure
        // through the failed line and the Other error record.
        if (c.failedLine == 0) {
            EXPECT_FALSE(Abort) << statusLines().back();
            EXPECT_EQ(RecordedRunExit(), RunExit::Succeeded) << RecordedRunFailure();
            EXPECT_NE(statusRecords().find("Download OK"), std::string::npos) << statusRecords();
            continue;
        }
        const std::string line = std::to_string(c.failedLine);
        EXPECT_EQ(RecordedRunExit(), RunExit::Failed);
        EXPECT_EQ(RecordedRunFailure(), "command file main.txt failed on line " + line + ": " + noPrinter);
        EXPECT_NE(statusRecords().find("Download Fail\r\nError:               Other\r\nScript Line:         " +
                                       line + "\r\n"),
                  std::string::npos)
            << statusRecords();
    }
    ForgetRunFailure();
}

// After a failed run the lean build leaves the baud rate alone; in automatic mode it still
// resets the printer.
TEST_F(UsbSends, AFailedRunRestoresNoBaudRate) {
    // selectedBaud differs from the configured rate, so a restore would show, yet none does and
    // the window is never switched on.
    setupWindow.selectedBaud = "57600";
    for (const bool manual : {true, false}) {
        SCOPED_TRACE(manual ? "manual" : "automatic");
        ManualMode = manual;
        const size_t before = usb.writes().size();

        // The three-digit token makes the line fail with Invalid Hex Input.
        runScript({"[HEX] 1D 123"});
        EXPECT_TRUE(shown("Invalid Hex Input"));
        EXPECT_FALSE(shown("Attempt to restore original baud rate"));
        EXPECT_EQ(shown("Attempt to reset printer after error"), !manual);
        // Only the writes made by this pass's run are compared: automatic mode adds the reset
        // bytes, manual mode adds nothing.
        const std::vector<std::string> writes = usb.writes();
        EXPECT_EQ(std::vector<std::string>(writes.begin() + static_cast<long>(before), writes.end()),
                  manual ? std::vector<std::string>{} : std::vector<std::string>{"\x1D\xFF"});
    }
    EXPECT_TRUE(setupWindow.switchedOn.empty());
}

TEST_F(UsbSends, OposLinesDoNothing) {
    runScript({"[OPO] ESC", "[OPO] CUT"});
    EXPECT_FALSE(Abort);
    // Neither checked text appears in the status lines, and no pipe is opened.
    EXPECT_FALSE(shown("Wenlock"));
    for (const std::string& line : statusLines())
        EXPECT_EQ(line.find("|bC"), std::string::npos) << line;
    EXPECT_TRUE(usb.pipesOpened().empty());
}

} // namespace
