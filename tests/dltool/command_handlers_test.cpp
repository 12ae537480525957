/*
 * Exercises the script command handlers against the fixture's fake USB printer and fake clock:
 * delays, status and wait lines, data requests and baud settings. Each test queues printer replies
 * with reply, runs one handler or a few script lines, then checks the bytes written, the status
 * list and the shared Abort flag. Abort is global, so a test clears it by hand before a case that
 * expects it to be set again.
 */
#include <gtest/gtest.h>

#include "dltool/command_handlers.h"
#include "tests/dltool/usb_printer_fixture.h"

namespace {

using CommandHandlers = dltest::DownloadToolUsbTest;

// DelayCommand counts tenths of a second, so "80" must move the fake clock at least 8000 ms while
// "0" returns at once. Both calls restart the main window timer, which makes timerRestarts 2.
TEST_F(CommandHandlers, DelaysAreTenthsOfASecondAndEndOnCancel) {
    int64_t start = time.clock.nowMs();
    DelayCommand("0");
    EXPECT_EQ(time.clock.nowMs(), start);
    DelayCommand("80");
    EXPECT_GE(time.clock.nowMs() - start, 8000);
    EXPECT_EQ(mainWindow.timerRestarts, 2);

    start = time.clock.nowMs();
    // The cancel arrives about a second into an eight-second delay, and the delay must notice
    // Abort and return early.
    cancelAfter(1000);
    DelayCommand("80");
    EXPECT_LT(time.clock.nowMs() - start, 8000);
    EXPECT_TRUE(Abort);

    // Abort is still set from the cancel, so it is cleared before checking that a non-numeric
    // count sets it again with error 13.
    Abort = false;
    DelayCommand("abc");
    EXPECT_EQ(statusLines(), std::vector<std::string>{"Delay Command Error 13: Type mismatch"});
    EXPECT_TRUE(Abort);
}

TEST_F(CommandHandlers, StatusLinesCompareTheReplyWithTheExpectedOne) {
    reply({"\x06\x10"});
    // With ON the STA line sends its bytes, reads one reply and compares it with the EXP bytes. A
    // match leaves Abort false and the run goes on to the HEX line, so both writes appear in
    // sent().
    runScript({"[EXP] 06 10", "[STA] on 10 04 01", "[HEX] 1D 49"});
    EXPECT_EQ(sent(), "\x10\x04\x01\x1D\x49");
    EXPECT_FALSE(Abort);

    reply({"\x06\x11"});
    // A mismatch shows the received bytes with "Got -" and writes the expected and received pair
    // into the status records.
    runScript({"[EXP] 06 10", "[STA] ON 10 04 01"});
    EXPECT_TRUE(shown("Got - 06 11"));
    EXPECT_TRUE(statusRecords().find("Status Expected:     06 10\r\nStatus Received:     06 11\r\n") !=
                std::string::npos);

    // The reply is compared as bytes: lower-case hex matches.
    reply({"\x16\x0A"});
    runScript({"[EXP] 16 0a", "[STA] ON 10 04 01"});
    EXPECT_FALSE(Abort) << statusLines().back();
    EXPECT_EQ(StatusReceived, "16 0A");

    // Without ON the reply is taken but not compared; another word stops the run silently.
    reply({"\x06\x11"});
    runScript({"[EXP] 06 10", "[STA] OFF 10 04 01"});
    EXPECT_FALSE(Abort);
    mainWindow.status.items.clear();
    const size_t before = usb.writes().size();
    // "ONE" is neither ON nor OFF, so nothing is written and only the general cancel line is
    // shown.
    runScript({"[STA] ONE 1D"});
    EXPECT_EQ(usb.writes().size(), before);
    EXPECT_EQ(statusLines(), std::vector<std::string>{"Error or operator requested Cancel.  Closing File "});
}

TEST_F(CommandHandlers, WaitLinesWaitForTheirCount) {
    reply({"\x06"});
    // RCVC waits for one byte; the response box shows each received byte as two hex digits and a
    // blank.
    runScript({"[WAI] RCVC 1D 49"});
    EXPECT_EQ(sent(), "\x1D\x49");
    EXPECT_EQ(mainWindow.response, "06 ");
    EXPECT_FALSE(Abort);

    // The count of RCVT is not sent.
    reply({"AB", "C"});
    // RCVT 3 keeps waiting until three bytes arrive, here spread over two replies ("AB" then "C").
    runScript({"[WAI] RCVT 3 1D 49"});
    EXPECT_EQ(usb.writes().back(), "\x1D\x49");
    EXPECT_EQ(mainWindow.response, "41 42 43 ");
    EXPECT_FALSE(Abort);

    const size_t before = usb.writes().size();
    // Each of the three lines fails: rcvc in lower case, DSRT, and a count of 300. None writes
    // anything. The status lines are read from the back because earlier runs left lines in front.
    runScript({"[WAI] rcvc 1D 49", "[WAI] DSRT 1D 49", "[WAI] RCVT 300 1D 49"});
    EXPECT_EQ(usb.writes().size(), before);
    EXPECT_EQ(statusLines().end()[-5], "Unsupported WAIT Command - program will hang");
    EXPECT_EQ(statusLines().end()[-4], "DSR Not supported with USB - program will hang");
    EXPECT_EQ(statusLines().end()[-3], "6: Overflow");
    EXPECT_TRUE(Abort);
}

TEST_F(CommandHandlers, DataRequestsGoToTheDataFile) {
    // GET sends its fields, gathers the reply blocks into the response box and appends a record to
    // DataFile with the default id, the command and the reply.
    DataFile = home.file("data.txt");
    reply({"V1", ".2"});
    runScript({"[GET] 1D 49 41"});
    EXPECT_EQ(sent(), "\x1D\x49\x41");
    EXPECT_EQ(mainWindow.response, "56 31 2E 32 ");
    // The box is emptied once and shown once per received block.
    EXPECT_EQ(mainWindow.responseShows, 3);
    const std::string data = testsupport::TempFolder::read(home.file("data.txt"));
    EXPECT_NE(data.find(", IdAll, 1D 49 41, 56 31 2E 32 \r\n"), std::string::npos) << data;
    // The wait flag for the data request is cleared again once the reply has been taken.
    EXPECT_FALSE(DataWaitOn);
    EXPECT_FALSE(Abort);
}

TEST_F(CommandHandlers, BaudCodesAndThePrinterBaudCommand) {
    const std::tuple<std::string, int, int> rows[] = {
        {"115200", 0, 7}, {"57600", 1, 6}, {"38400", 2, 5}, {"19200", 3, 4}, {"9600", 4, 3}};
    // The first argument of GetBaudCode picks the table: with 1 the code counts up from 0 at
    // 115200, with 2 it counts down from 7; for example 19200 gives 3 and 4.
    for (const auto& [baud, listCode, printerCode] : rows) {
        EXPECT_EQ(GetBaudCode(1, baud), listCode);
        EXPECT_EQ(GetBaudCode(2, baud), printerCode);
    }
    EXPECT_FALSE(Abort);

    // A valid rate sends one fixed command and turns the COM port off once.
    SetPrinterBaud("19200");
    EXPECT_EQ(sent(), std::string("\x1B\x5B\x7D\x1F\x02\x00\x04\x00\x00\x00\x00\x1D\xFF", 13));
    EXPECT_EQ(setupWindow.comOffs, 1);

    // RESTORE falls back to the current BaudRate; 14400 is in neither table, so no second write
    // happens, comOffs stays 1 and Abort is set.
    BaudRate = "14400";
    SetPrinterBaud("RESTORE");
    EXPECT_EQ(usb.writes().size(), 1u);
    EXPECT_EQ(statusLines().back(), "Invalid baud rate specified");
    EXPECT_EQ(setupWindow.comOffs, 1);
    EXPECT_TRUE(Abort);
}

} // namespace
