/*
 * Checks the parsers of script wait lines, status lines and the port command. ProcessWaitCmd and
 * SetResponseCheck leave their results in shared globals: WaitOutputBytes, ExpectedCount,
 * WaitBlockCount and WaitReadMode. QueueWrite and QueueReply, or queueStatusLine, then turn these
 * into a write and a read on the port. The tests also cover how a status reply is compared once
 * complete or after a time-out, how the TCP address is swapped for a server wait and put back, and
 * the timed close and reopen of a port clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_state/port_state.h"
#include "portmgr/port_table.h"
#include "script/response_waits.h"
#include "script/script_support.h"
#include "tests/script/engine_fixture.h"

namespace {

const std::string kStatusRequest("\x1d\x72\x01", 3);

TEST_F(EngineTest, StatusLineWritesItsBytesAndJudgesTheCompleteReply) {
    struct Case {
        std::string expected;
        std::vector<std::string> reply;
        // The number of bytes in the expected hex text; for example, "1D 49 00" means the read
        // waits for 3 bytes.
        int32_t replyLength;
        bool passes;
        std::string errorLine;
    };
    const Case cases[] = {
        {"06", {"\x06"}, 1, true, ""},
        {"06", {"\x15"}, 1, false, "Status Error15"},
        {"1D 49 00", {std::string("\x1d\x49", 2), std::string("\x00", 1)}, 3, true, ""},
        {"1D 49 00", {std::string("\x1d\x49", 2), std::string("\x01", 1)}, 3, false,
         "Status Error1D 49 01"},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh port tables and an empty console, so an error line from an
        // earlier case cannot count.
        PortCollection.clear();
        PortWork = {};
        PortRecord = {};
        console.list.items.clear();
        auto port = addPort(1);
        port->replyTo(kStatusRequest, c.reply);
        work(1).RecvHexMode = true;
        queueStatusLine(1, c.expected, "ON 1D 72 01");
        EXPECT_EQ(work(1).ReadWantCount, c.replyLength);

        ASSERT_TRUE(passUntil([&] { return !work(1).ReadActive; }));
        EXPECT_EQ(port->writes, std::vector<std::string>{kStatusRequest});
        EXPECT_EQ(port->count("ReadComm 2"), 1);
        EXPECT_EQ(work(1).PortStopFlag, !c.passes) << c.expected;
        // The error line is "Status Error" followed by the reply in hex, and it appears only when
        // the reply differs from the expected text.
        EXPECT_EQ(console.contains(c.errorLine), !c.passes) << c.expected;
        EXPECT_FALSE(work(1).StatusCheckPending);
    }
}

TEST_F(EngineTest, StatusReplyThatTimesOutIsJudgedOnWhatCame) {
    auto port = addPort(1);
    port->replyTo(kStatusRequest, {std::string("\x1d\x49", 2)});
    work(1).RecvHexMode = true;
    record(1).RecvTimeoutMs = 300;
    record(1).TimedRecvOn = true;
    work(1).TimedReadOn = true;
    queueStatusLine(1, "1D 49 00", "ON 1D 72 01");
    // Only 2 of the 3 expected bytes come, so the read stays open and no comparison is made yet.
    passes(4);
    EXPECT_TRUE(work(1).ReadActive);
    EXPECT_FALSE(work(1).PortStopFlag) << "a partial reply is not judged";
    // Moving 301 ms ahead passes the 300 ms deadline, so the read ends with "Time out" and the
    // partial reply "1D 49" is compared and fails.
    time.clock.advance(301);
    RunEnginePass();
    EXPECT_TRUE(console.contains("Time out"));
    EXPECT_TRUE(console.contains("Status Error1D 49"));
    EXPECT_TRUE(work(1).PortStopFlag);
}

TEST_F(EngineTest, StatusLineModesAndForms) {
    ExpectedResponse[2] = "06";
    // The mode word is accepted in lower case and stored in upper case. The hex after it becomes
    // the bytes to send, and ExpectedCount is the byte count of the expected "06", which is 1.
    EXPECT_TRUE(SetResponseCheck(2, "off 1D 72 01"));
    EXPECT_EQ(StatusMode[2], "OFF");
    EXPECT_EQ(WaitOutputBytes, kStatusRequest);
    EXPECT_EQ(ExpectedCount, 1);
    record(2).RecvText = "15 ";
    CheckStatus(2); // OFF: sent and read, never compared
    EXPECT_FALSE(work(2).PortStopFlag);

    EXPECT_TRUE(SetResponseCheck(2, "ON \"ab\""));
    // Quoted text is sent as written, with "\n" appended.
    EXPECT_EQ(WaitOutputBytes, "ab\n");

    ExpectedResponse[2].clear();
    EXPECT_TRUE(SetResponseCheck(2, "ON 1D"));
    EXPECT_EQ(ExpectedCount, 1) << "an empty expectation still waits for one byte";

    // An unknown mode word or a bad hex pair makes the call return false and stops the port.
    for (const char* bad : {"MAYBE 1D 72 01", "ON 1D 7Z"}) {
        work(2).PortStopFlag = false;
        EXPECT_FALSE(SetResponseCheck(2, bad)) << bad;
        EXPECT_TRUE(work(2).PortStopFlag) << bad;
    }
    EXPECT_FALSE(SetResponseCheck(9, "ON 1D")) << "no port 9, no crash";
}

TEST_F(EngineTest, WaitLinesSetTheBytesAndTheReplyToWaitFor) {
    struct Case {
        std::string line;
        std::string bytes;
        int32_t expected;      // ExpectedCount afterwards (7 before)
        int32_t block;         // WaitBlockCount afterwards (5 before)
        bool readActive;
        std::vector<std::string> lines;
    };
    // Every case starts from 7 and 5, so a row that keeps these values shows that a line left the
    // counts alone. The rows show several rules. "(n)" sets both counts to n. A missing count is
    // reported but the read still starts. A single digit such as "4" is read as 0x04. RCVN takes
    // ExpectCount 20 and WriteInCount 4 from the record. Lines that are unknown or in lower case
    // change nothing.
    const Case cases[] = {
        {"RCVT (3) 1D 49 01", "\x1d\x49\x01", 3, 3, true, {}},
        {"RCVT(2)\"ok\"", "ok\n", 2, 2, true, {}},
        {"RCVT (0) 1D 49 01", "\x1d\x49\x01", 0, 0, false, {}},
        {"RCVT 1D 49 01", "\x1d\x49\x01", 7, 5, true, {"Invalid input count"}},
        {"RCVT () 1D", "\x1d", 7, 5, true, {"Invalid input count"}},
        {"RCVT (3) 1D 4", "\x1d\x04", 3, 3, true, {}},
        {"RCVT (3) 1D 4G9", "", 3, 3, true, {"Invalid Output String"}},
        {"RCVT (x) 1D", "\x1d", 0, 0, false, {}},
        {"RCVC", "", 1, 5, true, {}},
        {"RCVC 1B 40", "\x1b\x40", 1, 5, true, {}},
        {"RCVC 1Z", "", 7, 5, false, {"Invalid RCVC Parameter"}},
        {"RCVN 1D 49", "\x1d\x49", 20, 4, true, {}},
        {"RCVN zz", "", 7, 5, false, {"Invalid RCVN Parameter"}},
        {"DSRT", "", 0, 5, false, {}},
        {"RCVQ 1D", "", 7, 5, false, {}},
        {"rcvt (3) 1D", "", 7, 5, false, {}},
        {"RCVT (99999999999) 1D", "", 7, 5, false, {"Error Number 6  Overflow", "Wait Command Error"}},
    };
    for (const Case& c : cases) {
        PortWork = {};
        console.list.items.clear();
        record(3).ExpectCount = 20;
        record(3).WriteInCount = 4;
        WaitOutputBytes.clear();
        ExpectedCount = 7;
        WaitBlockCount = 5;
        WaitReadMode = 0;
        ProcessWaitCmd(3, c.line);
        EXPECT_EQ(WaitOutputBytes, c.bytes) << c.line;
        EXPECT_EQ(ExpectedCount, c.expected) << c.line;
        EXPECT_EQ(WaitBlockCount, c.block) << c.line;
        EXPECT_EQ(work(3).ReadActive, c.readActive) << c.line;
        EXPECT_EQ(console.list.items, c.lines) << c.line;
        if (c.readActive) {
            // Every wait that starts a read asks for it with STOP_R_NUM.
            EXPECT_EQ(WaitReadMode, STOP_R_NUM) << c.line;
        }
        EXPECT_FALSE(work(3).PortStopFlag) << c.line;
    }
}

TEST_F(EngineTest, WaitsStartTheReceiveClock) {
    ScriptRecord& rec = record(1);
    rec.RecvTimeoutMs = 2500;
    rec.RecvCount = 40;
    const int64_t start = time.clock.nowMs();

    // A wait sets the count to 0, starts the timer at the current time, and sets the deadline at
    // start + 2500 ms.
    ProcessWaitCmd(1, "RCVN 1D");
    EXPECT_EQ(rec.RecvCount, 0);
    EXPECT_EQ(rec.TimerStart, start);
    EXPECT_EQ(rec.RecvDeadline, start + 2500);
    EXPECT_TRUE(rec.FirstDataPending);

    // An image wait holds the time-out for the first byte only while capturing.
    rec.FirstDataPending = false;
    work(1).ImageHeader = "old";
    // An image wait clears any earlier header and waits for a new one.
    ProcessWaitCmd(1, "RCVI 1D 49");
    EXPECT_TRUE(rec.HeaderPending);
    EXPECT_TRUE(work(1).ImageHeader.empty());
    EXPECT_FALSE(rec.FirstDataPending);
    rec.CaptureOn = true;
    work(1).ReadActive = false;
    // While capturing, RCVX arms the read instead of starting it.
    ProcessWaitCmd(1, "RCVX");
    EXPECT_TRUE(rec.FirstDataPending);
    EXPECT_TRUE(work(1).ReadArmPending);
    EXPECT_FALSE(work(1).ReadActive) << "the reply is taken up as unasked data";
}

TEST_F(EngineTest, ClientImageWaitServesTheAddressUntilItsReadEnds) {
    auto port = addPort(2);
    TcpAddr = "10.0.0.7";
    record(2).ExpectCount = 3;
    work(2).PortStopFlag = true;
    // SRVI saves the real address, replaces it with "SERVER" and clears the stop flag. It sends no
    // bytes and expects the record's ExpectCount of 3.
    ProcessWaitCmd(2, "SRVI");
    EXPECT_EQ(TcpAddr, "SERVER");
    EXPECT_EQ(work(2).SavedTcpAddr, "10.0.0.7");
    EXPECT_FALSE(work(2).PortStopFlag);
    EXPECT_EQ(ExpectedCount, 3);
    EXPECT_TRUE(WaitOutputBytes.empty());

    ProcessWaitCmd(2, "SRVI"); // a second wait keeps the first address
    EXPECT_EQ(work(2).SavedTcpAddr, "10.0.0.7");

    QueueReply(2, 3, 3, STOP_R_NUM);
    port->arrive("abc");
    // When the read ends, the saved address is put back and the saved value is cleared.
    ASSERT_TRUE(passUntil([&] { return !work(2).ReadActive; }));
    EXPECT_EQ(TcpAddr, "10.0.0.7");
    EXPECT_FALSE(work(2).SavedTcpAddr);

    // At a script's end or a cancel, a change that no read put back is undone as well.
    ProcessWaitCmd(2, "SRVI");
    // Puts back an address that a pending SRVI changed; when nothing is outstanding, a second call
    // leaves the address as it is.
    RestoreTcpAddr(2);
    EXPECT_EQ(TcpAddr, "10.0.0.7");
    RestoreTcpAddr(2); // nothing outstanding: nothing changes
    EXPECT_EQ(TcpAddr, "10.0.0.7");
}

TEST_F(EngineTest, PortClearClosesWaitsFourSecondsAndReopens) {
    TcpAddr = "127.0.0.1";
    TcpPort = "9100";
    auto port = addPort(1, "TCP, 127.0.0.1, 9100, ON");
    std::vector<std::pair<std::string, int64_t>> redraws;
    windows.onRedraw = [&] { redraws.emplace_back(PortCfg(1), time.clock.nowMs()); };
    const int64_t start = time.clock.nowMs();

    // "clear" shuts down the read, closes the port and redraws the configuration as OFF. It then
    // lets at least 4000 ms pass on the clock before reopening with the configured address and
    // port and redrawing it as ON.
    ProcPortCmd(1, "clear");
    ASSERT_EQ(redraws.size(), 2u);
    EXPECT_EQ(redraws[0].first, "TCP, 127.0.0.1, 9100, OFF");
    EXPECT_EQ(redraws[1].first, "TCP, 127.0.0.1, 9100, ON");
    EXPECT_GE(redraws[1].second - redraws[0].second, 4000);
    EXPECT_EQ(redraws[0].second, start);
    const std::vector<std::string> calls{"ReadShutdown 4", "CloseComm", "OpenComm 127.0.0.1, 9100"};
    EXPECT_EQ(port->calls, calls);
    EXPECT_TRUE(console.list.items.empty());

    // Any other word, and an empty line, is rejected, so CloseComm has still run only once.
    for (const char* line : {"CLEAN", ""}) {
        console.list.items.clear();
        ProcPortCmd(1, line);
        EXPECT_EQ(console.list.items, std::vector<std::string>{"Invalid PORT parameter"}) << line;
    }
    EXPECT_EQ(port->count("CloseComm"), 1);
}

TEST_F(EngineTest, TickCountIsTheClockAsASigned32BitNumber) {
    // Only the low 32 bits, 0x80000005, are kept and read as signed, which gives -2147483643.
    time.clock.set(0x1'8000'0005LL);
    EXPECT_EQ(ReturnTickCount(1), static_cast<int32_t>(0x8000'0005u));
}

} // namespace
