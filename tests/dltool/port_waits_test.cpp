/*
 * Exercises dlcomm's port waits against the in-memory USB printer under fake time: PortReady's
 * single write, WaitForResponse's send, collect and compare, WaitData's quiet-period wait and
 * DownloadWaitForResponse's reply wait. Replies are queued on the fake printer before each call,
 * some with a delay or a read error. Tests then read back the flags the waits leave, such as
 * Abort, ResponsePending, TimeoutActive, ResponseDone and ErrorKind. ProcessReceivedChars, which
 * turns received bytes into displayed text, is checked on its own at the end.
 */
#include <gtest/gtest.h>

#include "dltool/port_waits.h"
#include "dltool/receive_handler.h"
#include "dltool/run_failure.h"
#include "platform/win_error.h"
#include "tests/dltool/usb_printer_fixture.h"

namespace {

using PortWaits = dltest::DownloadToolUsbTest;

TEST_F(PortWaits, PortReadyWritesOnceOrReportsTheFailedWrite) {
    dlcomm::PortReady("\x1D\x49");
    EXPECT_EQ(usb.writes(), std::vector<std::string>{"\x1D\x49"});
    EXPECT_FALSE(TimeoutActive);
    EXPECT_FALSE(Abort);

    // Every later write fails with code 31, and the status line shows that number as given.
    usb.failWrites(31);
    dlcomm::PortReady("\x1D\x49");
    EXPECT_EQ(statusLines(), std::vector<std::string>{"Invalid Write 31"});
    EXPECT_TRUE(Abort);
}

TEST_F(PortWaits, PortReadyWithoutAPortObjectStopsTheRun) {
    // With no USB port object, PortReady records its error in PortErrText and shows that same
    // text.
    dltest::clearUsbPorts();
    dlcomm::PortReady("\x1D\x49");
    EXPECT_EQ(PortErrText, "modComm, PortReady 9 Subscript out of range");
    EXPECT_EQ(statusLines(), std::vector<std::string>{PortErrText});
    EXPECT_TRUE(Abort);
}

TEST_F(PortWaits, AResponseIsCollectedAndComparedAfterCleaning) {
    reply({"\x06", "\x10"});
    StatusExpected = "06 10";
    // The hex text goes out as three bytes. Then exactly two reply bytes are collected and
    // compared with StatusExpected.
    dlcomm::WaitForResponse("10 04 01", 2, true);
    EXPECT_EQ(sent(), "\x10\x04\x01");
    EXPECT_EQ(StatusReceived, "06 10");
    // The response box keeps a trailing space after each byte, while StatusReceived is trimmed
    // before the comparison.
    EXPECT_EQ(mainWindow.response, "06 10 ");
    EXPECT_FALSE(ResponsePending);
    EXPECT_FALSE(TimeoutActive);
    EXPECT_FALSE(Abort);

    // A single byte that differs from StatusExpected shows three lines and records the mismatch
    // kind.
    reply({"\x15"});
    StatusExpected = "06";
    dlcomm::WaitForResponse("10 04 01", 1, true);
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"Status Error:", "Expected - 06", "Got - 15"}));
    EXPECT_EQ(ErrorKind, kResultStatusMismatch);
    EXPECT_TRUE(Abort);
}

TEST_F(PortWaits, ACountOutsideAByteSendsNothing) {
    // 256 does not fit in a byte, so the count is refused before anything is sent.
    dlcomm::WaitForResponse("1D 49", 256, false);
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"6: Overflow", "Wait for Response Error "}));
    EXPECT_TRUE(Abort);
}

TEST_F(PortWaits, AWaitStartedAfterCancelStillSendsButDoesNotWait) {
    // With Abort already set, the command still goes out, but no read is attempted and nothing is
    // left pending.
    Abort = true;
    dlcomm::WaitForResponse("1D 49", 1, false);
    EXPECT_EQ(sent(), "\x1D\x49");
    EXPECT_FALSE(ResponsePending);
    EXPECT_TRUE(usb.readSizes().empty());
}

TEST_F(PortWaits, ASilentPrinterEndsEachWaitItsOwnWay) {
    dltest::MainTimer timer(time.clock);
    TimeoutPeriod = 2000;

    // With no reply queued, the counted wait lasts the full 2000 ms time-out. It then clears
    // PortBusy and TimeoutActive as well as setting Abort.
    int64_t start = time.clock.nowMs();
    dlcomm::WaitForResponse("1D 49", 1, false);
    EXPECT_GE(time.clock.nowMs() - start, 2000);
    EXPECT_TRUE(shown("Timeout Error"));
    EXPECT_EQ(ErrorKind, kResultTimeout);
    EXPECT_TRUE(Abort);
    EXPECT_FALSE(PortBusy);
    EXPECT_FALSE(TimeoutActive);

    // The data wait has a quiet period of its own.
    Abort = false;
    start = time.clock.nowMs();
    DataWaitOn = true;
    // The data wait ends after its one-second quiet period, before the 2000 ms time-out, and does
    // not abort.
    dlcomm::WaitData();
    EXPECT_GE(time.clock.nowMs() - start, 1000);
    EXPECT_LT(time.clock.nowMs() - start, 2000);
    EXPECT_FALSE(Abort);

    // A flash reply wait ends on the time-out too, so an unattended run cannot hang.
    mainWindow.status.items.clear();
    // Nothing cancels here, so only the time-out can end this wait.
    dlcomm::DownloadWaitForResponse(5);
    EXPECT_TRUE(shown("Timeout Error"));
    EXPECT_TRUE(shown("Download Function Aborted"));
    EXPECT_FALSE(ResponseDone);
    EXPECT_TRUE(Abort);
}

TEST_F(PortWaits, ADataWaitLastsUntilTheReplyHasBeenQuietForASecond) {
    // Three bytes, each coming 800 ms after the one before.
    for (const char* byte : {"A", "B", "C"})
        usb.queueRead({byte, 0, 800});
    ReceiveState = kReceiveCollectText;
    DataWaitOn = true;
    const int64_t start = time.clock.nowMs();
    dlcomm::WaitData();
    EXPECT_GE(time.clock.nowMs() - start, 3 * 800 + 1000);
    // Received bytes show in hex, each followed by a space.
    EXPECT_EQ(mainWindow.response, "41 42 43 ");
    EXPECT_FALSE(Abort);
}

// One parameter set for the automatic data wait: the time-out, how long the reply keeps coming,
// when the wait must end and whether that end is a time-out.
struct AutomaticDataWaitCase {
    const char* name;
    int32_t timeoutPeriod;
    int bytes;          // one every 300 ms
    int64_t endsAt; // ms after the start, to within the read of one byte
    bool timedOut;
};

class AutomaticDataWait : public dltest::DownloadToolUsbTest,
                          public ::testing::WithParamInterface<AutomaticDataWaitCase> {};

TEST_P(AutomaticDataWait, EndsAtTheTimeOutHoweverLongTheReplyKeepsComing) {
    const AutomaticDataWaitCase& c = GetParam();
    // Outside manual mode, the time-out also bounds the data wait.
    ManualMode = false;
    TimeoutPeriod = c.timeoutPeriod;
    for (int i = 0; i < c.bytes; ++i)
        usb.queueRead({"U", 0, 300});
    ReceiveState = kReceiveCollectText;
    DataWaitOn = true;
    const int64_t start = time.clock.nowMs();
    dlcomm::WaitData();
    EXPECT_GE(time.clock.nowMs() - start, c.endsAt);
    // The upper bound allows for one more 300 ms byte read.
    EXPECT_LT(time.clock.nowMs() - start, c.endsAt + 300);
    EXPECT_EQ(shown("Timeout Error"), c.timedOut);
    EXPECT_EQ(ErrorKind == kResultTimeout, c.timedOut);
    EXPECT_EQ(Abort, c.timedOut);
    EXPECT_FALSE(TimeoutActive);
}

// EndlessReply sends 100 bytes over 30 s yet ends at the 2000 ms time-out. Two bytes end at 600 ms
// plus a quiet second, 1600 ms, even though the time-out is 500 ms.
INSTANTIATE_TEST_SUITE_P(
    Replies, AutomaticDataWait,
    ::testing::Values(AutomaticDataWaitCase{"EndlessReply", 2000, 100, 2000, true},
                      // A time-out shorter than the quiet period still lets a short reply end on
                      // its own, and ends an endless one after two quiet periods.
                      AutomaticDataWaitCase{"ShortReplyShortTimeOut", 500, 2, 2 * 300 + 1000, false},
                      AutomaticDataWaitCase{"EndlessReplyShortTimeOut", 500, 100, 2000, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A printer that goes while a wait reads: the read fails after part of the reply, and each
// kind of wait ends the run with the port's error instead of taking the part for the reply.
TEST_F(PortWaits, AReadThatFailsIsNoReply) {
    // Each case pairs a wait with the part of a reply that arrives before the read fails.
    struct Case {
        const char* name;
        const char* part; // what came before the failure
        void (*wait)();
    };
    const Case cases[] = {
        {"counted reply", "\x12", [] { dlcomm::WaitForResponse("10 04 01", 3, false); }},
        {"status check", "\x12", [] {
             StatusExpected = "12 13 14";
             dlcomm::WaitForResponse("10 04 01", 3, true);
         }},
        {"data request", "\x12", [] {
             DataWaitOn = true;
             dlcomm::WaitData();
         }},
        // One byte is a flash step's whole reply: the failure comes first.
        {"flash reply", "", [] { dlcomm::DownloadWaitForResponse(5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Flags, the recorded failure cause, the status list and ErrorKind are reset, so state
        // left by one case cannot make the next one pass.
        InitEventFlags();
        ForgetRunFailureCause();
        mainWindow.status.items.clear();
        ReceiveState = kReceiveCollectText;
        ErrorKind = kResultOther;
        if (*c.part != 0)
            reply({c.part});
        // The read fails with the device-not-connected error, whose number appears in the Read
        // Error line.
        usb.queueRead({"", platform::kErrorDeviceNotConnected});
        c.wait();
        EXPECT_TRUE(Abort);
        EXPECT_TRUE(shown("Read Error 1167"));
        EXPECT_FALSE(shown("Status Error:"));
        EXPECT_FALSE(ResponseDone);
        EXPECT_FALSE(TimeoutActive);
        // ErrorKind keeps the value set above, so the failure is filed as neither a time-out nor a
        // mismatch.
        EXPECT_EQ(ErrorKind, kResultOther);
        // The recorded cause names the port setting as well as the read error.
        EXPECT_EQ(RunFailureCause(), "port USB, PRINTER CLASS, ON: Read Error 1167");
    }
}

TEST_F(PortWaits, CancelEndsAReplyWait) {
    // The cancel at 500 ms ends the wait well before any time-out, and it is reported without a
    // Timeout Error line.
    cancelAfter(500);
    dlcomm::DownloadWaitForResponse(5);
    EXPECT_TRUE(shown("Download Function Aborted"));
    EXPECT_FALSE(shown("Timeout Error"));
}

TEST_F(PortWaits, ReceivedBytesShowByDisplayMode) {
    struct Case {
        int16_t mode;
        std::string bytes;
        std::string shown;
    };
    // Mode 1 shows text, with CR and LF as markers; modes 2 and 3 show hex. In mode 3, nine bytes
    // make 27 characters, but ten make 30, which is past 29 and empties the box.
    const Case cases[] = {
        {1, "A\r\n", "A (D)  (A) "},
        {2, std::string("\x00\x0F\xAB", 3), "00 0F AB "},
        {3, std::string(9, '\x01'), "01 01 01 01 01 01 01 01 01 "},
        {3, std::string(10, '\x01'), ""}, // the box is emptied past 29 characters
    };
    for (const Case& c : cases) {
        ResponseText.clear();
        StatusReceived.clear();
        DisplayMode = c.mode;
        ReceiveState = kReceiveCollectText;
        // Bytes are fed one at a time.
        for (char byte : c.bytes)
            ProcessReceivedChars(std::string(1, byte));
        EXPECT_EQ(ResponseText, c.shown) << c.mode;
        EXPECT_EQ(StatusReceived, c.shown) << c.mode;
    }

    // Receive state 3 stores the byte in ReplyByte instead of the text. State 0 is not a known
    // state and is reported as such.
    ReceiveState = 3;
    ProcessReceivedChars("\x06");
    EXPECT_EQ(ReplyByte, 6);
    ReceiveState = 0;
    ProcessReceivedChars("\x06");
    EXPECT_TRUE(shown("Unknown Receive State on Port "));
}

} // namespace
