/*
 * Tests ProcessUtilityCommand one line at a time on port 1 of a ScriptTest fixture. The checks
 * cover port records, work entries, console lines, port writes and PortStopFlag. Errors appear as
 * an errorLine message followed by the script line number. The Capture and Loops fixtures run
 * whole scripts, whose [UTI] sections hand lines to the same code, to check numbered capture files
 * and LOOP nesting.
 */
#include <gtest/gtest.h>

#include <clocale>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_state/port_state.h"
#include "portmgr/port_table.h"
#include "script/capture_counter.h"
#include "script/file_table.h"
#include "script/utility_commands.h"
#include "tests/script/script_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// The nesting test appends the script line number to this prefix.
const std::string kCancel = "Error or operator initiated cancel on line ";

std::string errorLine(int number, const std::string& description) {
    // Two spaces on each side of the number: errorLine(13, "Type mismatch") gives "ModUtility,
    // ProcessUtilityCommand Error  13  Type mismatch".
    return "ModUtility, ProcessUtilityCommand Error  " + std::to_string(number) + "  " +
           description;
}

// Utility lines handed over one by one, as the interpreter does, on port 1 at script line 7.
class Utility : public ScriptTest {
protected:
    // Every error report prints this line number as "Command Line Number is: 7".
    Utility() : port(addPort(1)) { record(1).LineNumber = 7; }

    void command(const std::string& line) { ProcessUtilityCommand(1, line, 0); }

    std::shared_ptr<testsupport::FakePort> port;
};

TEST_F(Utility, SetupLinesSetThePortsValues) {
    struct Case {
        std::string line;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"SETU RHEX", [] { EXPECT_TRUE(work(1).RecvHexMode); }},
        {"SETU WRIN 5", [] {
             // WRIN sets both the record's count and the work entry's read block count.
             EXPECT_EQ(record(1).WriteInCount, 5);
             EXPECT_EQ(work(1).ReadBlockCount, 5);
         }},
        {"SETU WRIN 2.5 blocks", [] { EXPECT_EQ(record(1).WriteInCount, 2); }},
        {"SETU WRIN", [] { EXPECT_EQ(record(1).WriteInCount, 0); }},
        {"SETU WANU 7", [] {
             // WANU also zeroes the receive count, which the loop presets to 9.
             EXPECT_EQ(record(1).ExpectCount, 7);
             EXPECT_EQ(record(1).RecvCount, 0);
         }},
        {"SETU RBLK", [] {
             EXPECT_TRUE(work(1).BlockReadReq);
             EXPECT_FALSE(work(1).BlockReadOn);
             EXPECT_EQ(work(1).BlockReadCount, 0);
         }},
        {"SETU EVNT -3", [] { EXPECT_EQ(YieldDivider, -3); }},
        {"RCVD INIT", [] { EXPECT_EQ(record(1).RecvCount, 0); }},
        {"TIME TOUT 5", [] {
             // The time-out counts tenths of a second: 5 gives 500 ms.
             EXPECT_TRUE(work(1).TimedReadOn);
             EXPECT_EQ(record(1).RecvTimeoutMs, 500);
         }},
    };
    // The cases show the numbers are read leniently: "2.5 blocks" gives 2, a missing number gives
    // 0, and EVNT keeps -3 as it is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case starts from a fresh work entry and counts of 9, so a check for 0 shows the
        // command cleared the value.
        work(1) = PortWorkEntry{};
        work(1).RecvHexMode = false;
        record(1).RecvCount = 9;
        record(1).WriteInCount = 9;
        command(c.line);
        c.check();
        EXPECT_TRUE(console.list.items.empty());
        EXPECT_FALSE(work(1).PortStopFlag);
    }
    command("SETU RTXT");
    EXPECT_FALSE(work(1).RecvHexMode);
}

TEST_F(Utility, UnknownWordsAreReportedOrIgnoredAsEachKeywordDoes) {
    struct Case {
        std::string line;
        Lines shown;
    };
    const Case cases[] = {
        {"FOOB 1", {"Warning:  Unknown line in Configuration File"}},
        {"time INIT", {"Warning:  Unknown line in Configuration File"}},
        {"SETU XXXX", {"Unknown SETU parameter"}},
        {"STAT XXXX", {"Warning:  Unknown STAT Parameter"}},
        {"RCVD XXXX", {"Invalid RCVD parameter in script"}},
        {"TIME XXXX", {}},
        {"RESP XXXX", {}},
        {"", {"Warning:  Unknown line in Configuration File"}},
    };
    // Keywords are case-sensitive, since "time INIT" counts as an unknown line. SETU, STAT and
    // RCVD each have their own warning for an unknown parameter, TIME and RESP ignore theirs
    // silently, and none of these lines stops the port.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        console.list.items.clear();
        command(c.line);
        EXPECT_EQ(console.list.items, c.shown);
        EXPECT_FALSE(work(1).PortStopFlag);
    }
}

TEST_F(Utility, AnErrorInACommandIsReportedWithItsLineAndStopsThePort) {
    struct Case {
        std::string line;
        std::string error;
    };
    const Case cases[] = {
        {"TIME TOUT abc", errorLine(13, "Type mismatch")},
        {"TIME TOUT", errorLine(13, "Type mismatch")},
        {"SETU WRIN 99999999999", errorLine(6, "Overflow")},
        {"LOOP abc", errorLine(13, "Type mismatch")},
    };
    // The stop flag is cleared for each case so that every case proves on its own that it stops
    // the port. 99999999999 does not fit and gives Overflow (6).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        console.list.items.clear();
        work(1).PortStopFlag = false;
        command(c.line);
        EXPECT_EQ(console.list.items, pieces({c.error, "Command Line Number is: 7"}));
        EXPECT_TRUE(work(1).PortStopFlag);
    }
    EXPECT_TRUE(work(1).TimedReadOn); // set before the value failed
}

TEST_F(Utility, DelayStartsOrStopsTheScript) {
    command("DLAY 5");
    EXPECT_TRUE(work(1).DelayPending);
    // The delay also counts tenths of a second: 5 gives a deadline 500 ms ahead.
    EXPECT_EQ(record(1).DelayDeadline, time.clock.nowMs() + 500);
    EXPECT_FALSE(work(1).PortStopFlag);

    // A bad delay value stops the port without any console line, unlike the TIME TOUT errors.
    command("DLAY soon");
    EXPECT_TRUE(work(1).PortStopFlag);
    EXPECT_TRUE(console.list.items.empty());
}

TEST_F(Utility, SecondPortModeRedirectsTimeSetupResponseAndStatusLines) {
    addPort(2, "SERVER, 127.0.0.1, 9100, ON");
    // Port 2 is named as the server port, which COMM SEC then takes as the second port.
    windows.serverPort = 2;
    command("COMM SEC");
    EXPECT_TRUE(work(1).SecondPortOn);
    EXPECT_EQ(work(1).SecondPortIndex, 2);

    // Both counts start at 5, so the RCVD result shows which port it reached.
    record(1).RecvCount = record(2).RecvCount = 5;
    command("SETU RHEX");
    command("TIME INIT");
    command("RCVD INIT");
    EXPECT_TRUE(work(2).RecvHexMode);
    EXPECT_TRUE(record(2).TimedRecvOn);
    EXPECT_FALSE(work(1).RecvHexMode);
    EXPECT_EQ(record(1).RecvCount, 0); // RCVD stays on the script's port
    EXPECT_EQ(record(2).RecvCount, 5);

    // A COMM SEC with an extra argument and an unknown COMM word both turn redirection off.
    for (const std::string line : {"COMM SEC 1", "COMM XXXX"}) {
        work(1).SecondPortOn = true;
        command(line);
        EXPECT_FALSE(work(1).SecondPortOn) << line;
    }
}

TEST_F(Utility, RedirectionWithoutASecondPortStopsTheScriptsPort) {
    command("COMM SEC"); // no server line: no second port
    EXPECT_TRUE(work(1).SecondPortOn);
    // With redirection on but no port to redirect to, the next SETU fails with error 9 and stops
    // port 1.
    command("SETU RHEX");
    EXPECT_EQ(console.list.items,
              pieces({errorLine(9, "Subscript out of range"), "Command Line Number is: 7"}));
    EXPECT_TRUE(work(1).PortStopFlag);
}

TEST_F(Utility, SwitchingPortsOnAndOff) {
    auto second = addPort(2, "USB, NATIVE, OFF");
    windows.serverPort = 2;
    // Selecting entry 0 lets the test see the selection move to the switched port's entry and
    // back.
    scriptWindows.selected = 0;
    command("COMM SEC");
    command("COMM SON");
    EXPECT_EQ(PortCfg(2), "USB, NATIVE, ON");
    EXPECT_TRUE(second->isOpen());
    EXPECT_EQ(scriptWindows.selections, (std::vector<int>{1, 0})); // its entry while it switched
    // A second SON on a port that is already on must not open it again, so only one OpenComm stays
    // logged.
    command("COMM SON"); // already on
    EXPECT_EQ(second->count("OpenComm USB, N"), 1);
    command("COMM SOFF");
    EXPECT_EQ(PortCfg(2), "USB, NATIVE, OFF");
    EXPECT_FALSE(second->isOpen());

    // AON and AOFF act on the script's own port 1. AOFF rewrites its configuration to OFF and
    // closes it once.
    command("COMM AOFF");
    EXPECT_EQ(PortCfg(1), "COM1, 115200, DTR, OFF");
    EXPECT_EQ(port->count("CloseComm"), 1);
    EXPECT_TRUE(console.list.items.empty());
    EXPECT_FALSE(work(1).PortStopFlag);

    // The fake port has no serial settings record, so the port manager cannot open it.
    command("COMM AON");
    EXPECT_EQ(shown(), "Port: 1.  modComm OpenComm Error 91 Object variable or With block "
                       "variable not set");
    // A failed open is reported with the port number, stops the port and leaves its configuration
    // at OFF.
    EXPECT_TRUE(work(1).PortStopFlag);
    EXPECT_EQ(PortCfg(1), "COM1, 115200, DTR, OFF");
}

TEST_F(Utility, TimingShowsItsThreeSpansInSeconds) {
    command("TIME TOUT 5");
    command("TIME INIT");
    const int64_t start = time.clock.nowMs();
    EXPECT_EQ(record(1).TimerStart, start);
    EXPECT_EQ(record(1).RecvDeadline, start + 500) << "the receive time-out runs from the start";
    EXPECT_TRUE(record(1).TimedRecvOn);

    // Ticks 250 ms and 1500 ms after the start give 0.25 s to the first character, 1.5 s to the
    // last and 1.25 s between them.
    record(1).FirstDataTick = start + 250;
    record(1).LastDataTick = start + 1500;
    command("TIME SHOW");
    // Showing the times also ends the timed receive.
    EXPECT_FALSE(record(1).TimedRecvOn);
    EXPECT_EQ(console.list.items, (Lines{"Start to first char is: 0.25 secs",
                                         "Start to last char is: 1.5 secs",
                                         "First to last char is: 1.25 secs"}));
}

TEST_F(Utility, TimesAreShownWithADecimalPointInAnyLocale) {
    // A locale whose decimal separator is a comma, where the machine has one.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
        GTEST_SKIP() << "no German locale installed";
    command("TIME INIT");
    // 1201 ms after the start must print as 1.201 with a point, even though this locale's
    // separator is a comma.
    record(1).FirstDataTick = record(1).TimerStart + 1201;
    record(1).LastDataTick = record(1).TimerStart + 1201;
    command("TIME SHOW");
    // The locale is restored before the checks, so the remaining tests run in the earlier locale.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(console.list.items.front(), "Start to first char is: 1.201 secs");
}

TEST_F(Utility, TimeStopEndsATimedRead) {
    command("TIME INIT");
    // 20 tenths give a 2000 ms read time-out, and stopping 40 ms in moves the deadline to now.
    command("TIME TOUT 20");
    time.clock.advance(40);
    command("TIME STOP");
    EXPECT_EQ(record(1).RecvDeadline, time.clock.nowMs());
    EXPECT_FALSE(record(1).TimedRecvOn);
    EXPECT_FALSE(work(1).TimedReadOn);
    EXPECT_EQ(port->count("StopRead 1"), 1);

    command("TIME STOP"); // no timed read left to stop
    EXPECT_EQ(port->count("StopRead 1"), 1);
}

TEST_F(Utility, SpeedTestPrintsItsTicket) {
    const std::string feeds = "\n\n\n\n";
    struct Case {
        int elapsedMs;
        std::string line;
        Lines writes;
        Lines shown;
    };
    const Case cases[] = {
        {3000, "TIME SPEE 50 1",
         {feeds, "Speed Test\n", "Lines: 50 @ 3.37MM/Line\n", "Time:  3 secs\n",
          "Speed: 56.16 mm/sec\n"},
         {}},
        {1500, "TIME SPEE 120 3",
         {feeds, "Speed Test\n", "MM:    120\n", "Time:  1.5 secs\n", "Speed: 80 mm/sec\n"},
         {}},
        {500, "TIME SPEE 7 9",
         {feeds, "Speed Test\n", "Lines: 7 @ \n", "Time:  .5 secs\n", "Speed: 0 mm/sec\n"},
         {}},
        {2000, "TIME SPEE",
         {feeds, "Speed Test\n", "Lines:  @ \n", "Time:  2 secs\n", "Speed: 0 mm/sec\n"},
         {}},
        {0, "TIME SPEE 50 2",
         {feeds, "Speed Test\n", "Lines: 50 @ 3.75MM/Line\n", "Time:  0 secs\n"},
         {errorLine(11, "Division by zero"), "Command Line Number is: 7"}},
    };
    // Mode 1 prints lines at 3.37 mm each and mode 2 at 3.75 mm. Mode 3 prints the number as
    // millimetres, so 120 mm over 1.5 s gives 80 mm/sec. An unknown mode or missing numbers print
    // no rate and a speed of 0. With no elapsed time, a Division by zero error (11) comes after
    // the Time line and no speed line is written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        port->writes.clear();
        console.list.items.clear();
        command("SETU RHEX");
        command("SETU WRIN 8");
        command("TIME INIT");
        // The elapsed time is measured from TIME INIT to the SPEE line.
        time.clock.advance(c.elapsedMs);
        command(c.line);
        EXPECT_EQ(port->writes, c.writes);
        EXPECT_EQ(console.list.items, pieces(c.shown));
        // Printing leaves the port showing text, one byte per block.
        EXPECT_FALSE(work(1).RecvHexMode);
        EXPECT_EQ(work(1).ReadBlockCount, 1);
    }
}

TEST_F(Utility, ASpeedTestEndsAtTheFirstFailedWrite) {
    // Every write fails, so only the first WriteComm is tried and the test ends with two console
    // lines.
    port->writeSucceeds = false;
    command("TIME INIT");
    time.clock.advance(1000);
    command("TIME SPEE 10 1");
    EXPECT_EQ(console.list.items, (Lines{"Fake port failure", "Print Error. Abort speed test."}));
    EXPECT_EQ(port->count("WriteComm"), 1);
}

TEST_F(Utility, ResponseAndStatusLinesShowPrintAndClear) {
    box.text = "Hi[0D]";
    record(1).RecvText = "Hi";
    command("RESP PRIN");
    EXPECT_EQ(port->writes, Lines{"Hi\r\n"});

    // STAT VIEW moves the response box text to the console and clears both the box and the port's
    // received text.
    command("STAT VIEW");
    EXPECT_EQ(console.list.items, Lines{"Hi[0D]"});
    EXPECT_EQ(box.text, "");
    EXPECT_EQ(record(1).RecvText, "");

    box.text = "again";
    record(1).RecvText = "again";
    command("RESP CLEA");
    EXPECT_EQ(box.text, "");
    EXPECT_EQ(record(1).RecvText, "");

    // STAT CLEA empties the console list, including the line that STAT VIEW added.
    command("STAT CLEA");
    EXPECT_TRUE(console.list.items.empty());
}

TEST_F(Utility, StatusPrintWritesEveryEntryUntilOneFailsToConvert) {
    // Bracketed hex is converted, so "[1B]" is sent as the byte 1B, and each entry is followed by
    // a newline.
    console.list.items = {"one", "two[1B]"};
    command("STAT PRIN");
    EXPECT_EQ(port->writes, (Lines{"one\n", "two\x1b\n"}));
    // The selection starts at -1 and then moves onto each entry as it is printed.
    EXPECT_EQ(console.list.selectedHistory, (std::vector<int>{-1, 0, 1}));

    port->writes.clear();
    // Printing stops at "b[zz]": "a" is sent, "c" is not, and the error is added at the end of the
    // list.
    console.list.items = {"a", "b[zz]", "c"};
    command("STAT PRIN");
    EXPECT_EQ(port->writes, Lines{"a\n"});
    EXPECT_EQ(console.list.items.back(), "Invalid hex character");
}

// Captures run inside scripts, where their names are completed against the script's folder.
class Capture : public ScriptTest {
protected:
    Capture() : port(addPort(1)) {}
    std::shared_ptr<testsupport::FakePort> port;
};

TEST_F(Capture, ReceivedTextGoesToTheNumberedFileUntilItIsClosed) {
    port->replyTo("\x1d", {"OK"});
    // With FileCount at 41, the * becomes the next number, four digits wide, giving cap0042.txt,
    // and FileCount ends at 42.
    FileCount = 41;
    ASSERT_TRUE(run(script("s.txt", "[UTI\nSETU FILO cap*.txt\n[WAI\nRCVT (2) 1D\n[UTI\n"
                                    "SETU FILC\n[MES] done\n")));
    EXPECT_EQ(FileCount, 42);
    EXPECT_EQ(testsupport::TempFolder::read(folder.file("cap0042.txt")), "OK\r\n");
    // Closing the capture reports where it was saved, before the [MES] line is shown.
    EXPECT_EQ(console.list.items, pieces({"Image saved as " + folder.file("cap0042.txt"), "done"}));
    EXPECT_FALSE(record(1).CaptureOn);
}

TEST_F(Capture, HexCaptureStartsTheFileEmptyAndKeepsRawBytes) {
    // A longer existing file shows that opening the capture truncates it rather than writing over
    // its start.
    folder.write("cap.bin", "an older and longer capture");
    // The reply holds a zero byte, which the hex capture keeps as is with no line end added.
    port->replyTo("\x1d", {std::string("\x00\x01", 2)});
    ASSERT_TRUE(run(script("s.txt", "[UTI\nSETU RHEX\nSETU FILO cap.bin\n[WAI\nRCVT (2) 1D\n")));
    EXPECT_EQ(testsupport::TempFolder::read(folder.file("cap.bin")), std::string("\x00\x01", 2));
}

TEST_F(Capture, ANameThatCannotBeOpenedLeavesNoCapture) {
    struct Case {
        std::string line;
        std::string shown;
    };
    const Case cases[] = {
        {"SETU FILO cap.t*t", "Invalid * in capture file name " + folder.file("cap.t*t")},
        {"SETU FILO nofolder/cap.txt", "Open File Error: 76: Path not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // restart and addPort give each case a fresh fixture, so FileCount and the capture state
        // start over.
        restart();
        addPort(1);
        // A failed open does not end the script: SETU FILC finds no capture and the [MES] line
        // still runs.
        ASSERT_TRUE(run(script("s.txt", "[UTI\n" + c.line + "\nSETU FILC\n[MES] goes on\n")));
        // No "Image saved as": nothing was saved.
        EXPECT_EQ(console.list.items, pieces({c.shown, "goes on"}));
        EXPECT_FALSE(record(1).CaptureOn);
        EXPECT_EQ(FileCount, 0);
    }
}

TEST_F(Capture, ASecondOpenClosesTheFirstCapture) {
    // Each DLAY 0 parks the script, so the test can look at the state between the two opens.
    RunScript(1, false, script("s.txt", "[UTI\nSETU FILO a.txt\nDLAY 0\nSETU FILO b.txt\n"
                                        "DLAY 0\n"));
    const int first = record(1).CaptureFileNum;
    ASSERT_TRUE(fileTable().isOpenForWriting(first));
    time.clock.advance(1); // the delay ends once the clock has moved past it
    // Lets the script run on until the second open has replaced the capture file number.
    ASSERT_TRUE(passUntil([&] { return record(1).CaptureFileNum != first; }));
    EXPECT_FALSE(fileTable().isOpenForWriting(first));
    EXPECT_TRUE(fileTable().isOpenForWriting(record(1).CaptureFileNum));
    EXPECT_EQ(record(1).CaptureFileName, folder.file("b.txt"));
    time.clock.advance(1);
    ASSERT_TRUE(finish());
}

TEST_F(Capture, DeleteRemovesTheFileTheNextOpenWouldCreate) {
    FileCount = 41;
    folder.write("cap0042.txt", "old");
    folder.write("cap0041.txt", "kept");
    // FILK with a pattern deletes the file the next open would name, here cap0042.txt from
    // FileCount 41, without counting. FILK without a name deletes nothing, not even the folder,
    // and prints nothing.
    ASSERT_TRUE(run(script("s.txt", "[UTI\nSETU FILK cap*.txt\nSETU FILK\n")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("cap0042.txt")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("cap0041.txt")));
    EXPECT_TRUE(std::filesystem::exists(folder.path()));
    EXPECT_EQ(FileCount, 41);
    EXPECT_TRUE(console.list.items.empty());
}

TEST_F(Capture, OnlyTheFirstPresetOfARunNumbersTheNextFile) {
    // ASTK 25 sets the next file to number 25. The later ASTK 300 in the same run has no effect on
    // the name.
    ASSERT_TRUE(run(script("s.txt", "[UTI\nSETU ASTK 25\nSETU ASTK 300\nSETU FILO cap*.txt\n")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("cap0025.txt")));
    EXPECT_TRUE(CounterPresetDone);
}

class Loops : public ScriptTest {
protected:
    Loops() : port(addPort(1)) {}
    std::shared_ptr<testsupport::FakePort> port;
};

TEST_F(Loops, ALoopRunsItsBodyCountTimes) {
    struct Case {
        std::string loop;
        size_t bodies;
        Lines shown;
    };
    const Case cases[] = {
        {"LOOP 3", 3, {}},
        {"LOOP 2.5", 2, {}},
        {"LOOP 00023", 2, {}}, // the count is characters 6 to 9
        {"LOOP 0", 1, {"0 count loop ignored", "LOOP NEXT without valid LOOP start"}},
        {"LOOP -2", 1, {"0 count loop ignored", "LOOP NEXT without valid LOOP start"}},
    };
    // A fractional count is cut down, so 2.5 runs twice. A count of 0 or below warns, the body
    // runs once, and the LOOP NEXT then has no loop to close.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        port->writes.clear();
        console.list.items.clear();
        ASSERT_TRUE(run(script("s.txt", "[UTI\n" + c.loop + "\n[HEX\n1B\n[UTI\nLOOP NEXT\n")));
        EXPECT_EQ(port->writes.size(), c.bodies);
        EXPECT_EQ(console.list.items, c.shown);
        // Level is back at 0 in every case, so no loop is left open after the script.
        EXPECT_EQ(record(1).Level, 0);
    }
}

TEST_F(Loops, LoopsNestEightDeepAndANinthIsAnError) {
    ASSERT_TRUE(run(script("nested.txt", "[UTI\nLOOP 2\nLOOP 3\n[HEX\n1B\n[UTI\nLOOP NEXT\n"
                                         "LOOP NEXT\n")));
    // Nested loops of 2 and 3 send the byte 6 times.
    EXPECT_EQ(port->writes.size(), 6u);

    std::string text = "[UTI\n";
    for (int i = 0; i < 9; ++i)
        text += "LOOP 1\n";
    ASSERT_TRUE(run(script("deep.txt", text)));
    EXPECT_EQ(console.list.items, pieces({errorLine(9, "Subscript out of range"),
                                          "Command Line Number is: 10", kCancel + " 10"}));
}

TEST_F(Loops, ALoopGoesBackInItsOwnFileOnly) {
    // job.txt loops twice over "A" and inner.txt; inner.txt sends "B" and either leaves a loop of
    // its own open or closes a loop it never opened.
    struct Case {
        const char* inner;
        Lines writes;
        Lines shown;
    };
    const Case cases[] = {
        {"[UTI\nLOOP 3\n[HEX\n42\n", {"A", "B", "A", "B"}, {}},
        {"[HEX\n42\n[UTI\nLOOP NEXT\n", {"A", "B", "A", "B"},
         {"LOOP NEXT without valid LOOP start", "LOOP NEXT without valid LOOP start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        port->writes.clear();
        console.list.items.clear();
        script("inner.txt", c.inner);
        // The [CON] line runs inner.txt between A and LOOP NEXT, so each of job.txt's two passes
        // sends A and then B.
        ASSERT_TRUE(run(script("job.txt", "[UTI\nLOOP 2\n[HEX\n41\n[CON\ninner.txt\n[UTI\nLOOP NEXT\n")));
        EXPECT_EQ(port->writes, c.writes);
        // In the second case, each pass through inner.txt reports its stray LOOP NEXT, and
        // job.txt's loop still runs twice.
        EXPECT_EQ(console.list.items, c.shown);
        EXPECT_EQ(record(1).Level, 0);
    }
}

} // namespace
