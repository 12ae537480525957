/*
 * Tests single engine passes and batches of passes on fake time with fake ports. One pass takes at
 * most one step per port: a queued write, then arming the queued read, then handling each block as
 * it arrives. Failed writes, failed reads, missing port objects and procedures that throw all show
 * their reason and stop only the affected port. Receive time-outs run from the arming of the read
 * and from each block. Download steps hand their bytes back through shared globals. Holds refuse
 * passes, and the batch divider decides how many passes one batch makes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_state/port_state.h"
#include "platform/runtime_error.h"
#include "script/engine_batch.h"
#include "script/engine_pass.h"
#include "script/engine_procedures.h"
#include "script/script_support.h"
#include "tests/script/engine_fixture.h"

using testsupport::FakePort;

namespace {

// Built with an explicit length, so all four bytes are kept exactly as written.
const std::string kIdentity("\x1d\x49\x40\x27", 4);

TEST_F(EngineTest, QueuedWriteAndReplyTakeOneStepPerPass) {
    auto port = addPort(1);
    port->replyTo(kIdentity, {"AB", "C"});
    QueueWrite(1, kIdentity);
    QueueReply(1, 3, 3, STOP_R_NUM);

    RunEnginePass(); // the write
    EXPECT_EQ(port->writes, std::vector<std::string>{kIdentity});
    EXPECT_EQ(port->count("ReadComm 2"), 0);
    EXPECT_TRUE(work(1).ReadArmPending);

    RunEnginePass(); // the read is armed, with the counts handed over first
    // The read's byte and block counts reach the port object before `ReadComm` starts the read.
    const std::vector<std::string> armed{"WriteComm", "ReadCount 3", "BlockCount 3", "ReadComm 2"};
    EXPECT_EQ(port->calls, armed);
    EXPECT_FALSE(work(1).ReadArmPending);
    EXPECT_TRUE(work(1).ReadActive);

    RunEnginePass(); // the first block: shown, the read goes on
    EXPECT_EQ(record(1).RecvText, "AB");
    EXPECT_EQ(box.text, "AB");
    EXPECT_TRUE(work(1).ReadActive);

    RunEnginePass(); // the read completes
    EXPECT_FALSE(work(1).ReadActive);
    EXPECT_EQ(record(1).RecvText, "ABC");
    EXPECT_EQ(box.text, "ABC");
    // The reply came in two blocks, "AB" and "C", so the box was updated twice.
    EXPECT_EQ(box.updates, 2); // once per block
    EXPECT_FALSE(RunEnginePass()); // nothing left to do
}

TEST_F(EngineTest, FailedWriteReconnectsThroughTheWatchdogAndStopsThePort) {
    auto port = addPort(1);
    port->writeSucceeds = false;
    port->failureText = "TCP Write Socket Error10054";
    QueueWrite(1, kIdentity);
    QueueReply(1, 17, 17, STOP_R_NUM);

    RunEnginePass();
    EXPECT_EQ(console.list.items,
              (std::vector<std::string>{"TCP Write Socket Error10054", "Attempting to reconnect"}));
    // The write failure asks for exactly one watchdog, on port 1, and does so in the same pass.
    EXPECT_EQ(windows.watchdogs, (std::vector<std::pair<int, int>>{{1, 300}}));
    EXPECT_TRUE(work(1).PortStopFlag);
    EXPECT_FALSE(work(1).WritePending);

    // Because the port is stopped, the read queued behind the failed write is never armed.
    passes(3); // the queued read is dropped
    EXPECT_FALSE(work(1).ReadArmPending);
    EXPECT_FALSE(work(1).ReadActive);
    EXPECT_EQ(port->count("WriteComm"), 1);
    EXPECT_EQ(port->count("ReadComm 2"), 0);
}

TEST_F(EngineTest, StoppedPortDropsQueuedWorkWithoutWritingOrReading) {
    auto port = addPort(1);
    work(1).PortStopFlag = true;
    QueueWrite(1, kIdentity);
    QueueReply(1, 5, 5, STOP_R_NUM);

    passes(3);
    EXPECT_FALSE(work(1).WritePending);
    EXPECT_FALSE(work(1).ReadArmPending);
    EXPECT_FALSE(work(1).ReadActive);
    EXPECT_EQ(port->count("WriteComm"), 0);
    EXPECT_EQ(port->count("ReadComm 2"), 0);
    // The counts still reach the port object, and a dropped read leaves it at one byte.
    const std::vector<std::string> calls{"ReadCount 5", "BlockCount 5", "ReadCount 1",
                                         "BlockCount 1"};
    // Passes on a stopped port still pass the read's counts to the port object. Dropping the read
    // then sets both counts back to 1.
    EXPECT_EQ(port->calls, calls);
}

TEST_F(EngineTest, WriteWaitsWhileThePreviousOneIsStillGoingOut) {
    auto port = addPort(1);
    port->writeBusyPolls = 4; // the pass that writes looks at the write once as well
    QueueWrite(1, "A");
    EXPECT_TRUE(RunEnginePass());
    QueueWrite(1, "B");
    // After A, the port reports busy for four looks: one in the pass that wrote A and one in each
    // of these three passes. The next pass finds the port free and writes B.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(RunEnginePass()) << "a write that waits is no movement: the engine would spin";
    EXPECT_EQ(port->writes, std::vector<std::string>{"A"});
    EXPECT_TRUE(work(1).WritePending);
    EXPECT_TRUE(RunEnginePass());
    EXPECT_EQ(port->writes, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(console.list.items.empty());
}

TEST_F(EngineTest, FailedReadStartShowsTheReasonAndStopsThePort) {
    auto port = addPort(1);
    port->readCommSucceeds = false;
    port->failureText = "Read start failed";
    QueueReply(1, 1, 1, STOP_R_NUM);
    RunEnginePass();
    EXPECT_TRUE(console.contains("Read start failed"));
    EXPECT_TRUE(work(1).PortStopFlag);
    RunEnginePass();
    EXPECT_FALSE(work(1).ReadActive);
}

TEST_F(EngineTest, ReadEndingWithAnErrorShowsItAndStopsThePort) {
    auto port = addPort(1);
    port->readError = "Read Error 995";
    port->replyTo("Q", {"R"});
    QueueWrite(1, "Q");
    QueueReply(1, 1, 1, STOP_R_NUM);
    passes(3);
    EXPECT_TRUE(console.contains("Read Error 995"));
    EXPECT_TRUE(work(1).PortStopFlag);
    EXPECT_TRUE(record(1).RecvText.empty()); // the data of a failed read is not taken in
    RunEnginePass();
    EXPECT_FALSE(work(1).ReadActive);
}

TEST_F(EngineTest, MissingPortObjectIsATrappedErrorThatStopsOnlyThatPort) {
    auto first = addPort(1);
    addPort(2);
    // Port 2 keeps its line in the port table but has no port object, so looking it up during the
    // pass fails.
    PortCollection.remove("COM2");
    QueueWrite(2, "X");
    QueueReply(2, 1, 1, STOP_R_NUM);
    QueueWrite(1, "Y");

    RunEnginePass();
    // The text of the trapped error is shown first, then the line that names the port.
    EXPECT_EQ(console.list.items, (std::vector<std::string>{
                                      "Error: 9 Subscript out of range",
                                      "State Machine Error.  Is Port  2 Active?"}));
    EXPECT_TRUE(work(2).PortStopFlag);
    EXPECT_FALSE(work(1).PortStopFlag);
    EXPECT_EQ(first->writes, std::vector<std::string>{"Y"});

    // Port 1's write still went out in the same pass, so one port's trap does not stop the other
    // ports.
    passes(3); // the stopped port's work is dropped; each visit shows the trap once at most
    EXPECT_FALSE(work(2).WritePending);
    EXPECT_FALSE(work(2).ReadArmPending);
    EXPECT_FALSE(work(2).ReadActive);
}

TEST_F(EngineTest, ProcedureThatRaisesIsATrappedErrorAndThePassGoesOn) {
    addPort(1);
    auto other = addPort(2);
    engineProcedures().RunScript = [](int, bool, const std::string&) {
        // The exception is thrown from inside the script step. The pass traps it, stops port 1 and
        // goes on to port 2.
        throw platform::RuntimeError(platform::kOverflow);
    };
    work(1).ScriptActive = true;
    QueueWrite(2, "Z");
    EXPECT_TRUE(RunEnginePass());
    EXPECT_EQ(console.list.items,
              (std::vector<std::string>{"Error: 6 Overflow", "State Machine Error.  Is Port  1 Active?"}));
    EXPECT_TRUE(work(1).PortStopFlag);
    EXPECT_EQ(other->writes, std::vector<std::string>{"Z"});
}

TEST_F(EngineTest, ReceiveTimeOutCountsFromTheLastDataAndNeverBeforeTheFirst) {
    auto port = addPort(1);
    ScriptRecord& rec = record(1);
    rec.RecvTimeoutMs = 500;
    rec.TimedRecvOn = true;
    rec.FirstDataPending = true;
    rec.ExpectCount = 5;
    // The deadline is already due, so only `FirstDataPending` can explain why the read survives
    // the 10 s that follow.
    rec.RecvDeadline = time.clock.nowMs(); // already past once the clock moves
    work(1).TimedReadOn = true;
    QueueReply(1, 5, 5, STOP_R_NUM);

    RunEnginePass(); // armed
    time.clock.advance(10'000);
    passes(5);
    EXPECT_TRUE(work(1).ReadActive) << "no time-out before the first byte";

    port->arrive("AB");
    RunEnginePass(); // the block moves the deadline to 500 ms from now
    time.clock.advance(400);
    // 400 ms after the block, which is still inside the 500 ms time-out.
    RunEnginePass();
    EXPECT_TRUE(work(1).ReadActive);
    time.clock.advance(200);
    // Now 600 ms after the block, past the 500 ms time-out, so the read ends with the received
    // count and "Time out".
    RunEnginePass();

    EXPECT_EQ(console.list.items,
              (std::vector<std::string>{"Total Rcv'd: 2 of  5", "Time out"}));
    EXPECT_FALSE(work(1).ReadActive);
    EXPECT_FALSE(work(1).TimedReadOn);
    // A time-out sets the read mode back to `STOP_R` and the port's counts back to 1, so the next
    // read starts from a known state.
    EXPECT_EQ(work(1).ReadMode, STOP_R);
    EXPECT_EQ(port->ReadCount(), 1);
    EXPECT_EQ(port->BlockCount(), 1);
    EXPECT_EQ(port->StopRead(), STOP_R);
}

TEST_F(EngineTest, AReceiveTimeOutRunsFromTheStartOfItsWaitAndFromEachBlock) {
    // No timing was started, and the deadline an earlier wait left lies long past.
    auto port = addPort(1);
    ScriptRecord& rec = record(1);
    rec.RecvTimeoutMs = 1000;
    rec.ExpectCount = 5;
    rec.RecvDeadline = time.clock.nowMs();
    work(1).TimedReadOn = true;
    time.clock.advance(5000);
    QueueReply(1, 5, 5, STOP_R_NUM);

    RunEnginePass(); // armed: the time-out runs from here
    // 900 ms after arming, which is still inside the 1000 ms time-out.
    time.clock.advance(900);
    RunEnginePass();
    port->arrive("AB");
    RunEnginePass(); // the block moves the deadline on
    time.clock.advance(900);
    // 900 ms after the block, but 1800 ms after arming. The read survives only because the block
    // moved the deadline on.
    RunEnginePass();
    EXPECT_TRUE(work(1).ReadActive);
    EXPECT_TRUE(console.list.items.empty());

    time.clock.advance(200);
    // 1100 ms after the block, so the wait times out.
    RunEnginePass();
    EXPECT_EQ(console.list.items, (std::vector<std::string>{"Total Rcv'd: 2 of  5", "Time out"}));
    // A time-out of this kind leaves the port running; only the read ends.
    EXPECT_FALSE(work(1).PortStopFlag) << "the script goes on where someone can see it";
}

TEST_F(EngineTest, TimeOutOfAWaitWithoutARunningReadEndsItAfterItsDeadline) {
    auto port = addPort(1);
    ScriptRecord& rec = record(1);
    rec.ExpectCount = 3;
    rec.RecvCount = 1;
    rec.RecvDeadline = time.clock.nowMs() + 100;
    work(1).TimedReadOn = true;

    RunEnginePass();
    EXPECT_TRUE(work(1).TimedReadOn);
    time.clock.advance(101);
    // 101 ms later the deadline of now + 100 has passed. With no read running, the time-out still
    // ends the wait and stops the port's read mode.
    RunEnginePass();
    EXPECT_EQ(console.list.items, std::vector<std::string>{"Time out"});
    EXPECT_FALSE(work(1).TimedReadOn);
    EXPECT_EQ(port->StopRead(), STOP_R);

    // All bytes in: the time-out is simply dropped.
    rec.RecvCount = 3;
    work(1).TimedReadOn = true;
    time.clock.advance(1000);
    // `RecvCount` equals `ExpectCount`, so no further console line is added even though the
    // deadline passed long ago.
    RunEnginePass();
    EXPECT_FALSE(work(1).TimedReadOn);
    EXPECT_EQ(console.list.items.size(), 1u);
}

// A port object that counts the engine's looks for unasked data: one per pass.
class CountingPort : public FakePort {
public:
    bool DataAvailable() override {
        ++looks;
        return FakePort::DataAvailable();
    }
    int looks = 0;
};

TEST_F(EngineTest, WhileADownloadStepWaitsTheOtherPortsGoOnAndTheStepKeepsWhatItHandsBack) {
    addPort(1);
    addPort(2);
    int flashSteps = 0;
    int scriptSteps = 0;
    bool othersMoved = false;
    engineProcedures().FlashDownload = [&](int, bool, const std::string&) {
        ++flashSteps;
        WaitOutputBytes = "block";
        ExpectedCount = 1;
        ReadStopMode = STOP_R;
        // The step waits here (a pause, a device that is slow): the engine makes a pass meanwhile.
        othersMoved = RunEnginePass();
        return true;
    };
    engineProcedures().RunScript = [&](int p, bool, const std::string&) {
        ++scriptSteps;
        WaitOutputBytes = "other";
        ExpectedCount = 9;
        ReadStopMode = STOP_R_CONTINUE;
        work(p).ScriptActive = false;
    };
    StartEngine();
    work(1).FlashDlActive = true;
    work(2).ScriptActive = true;

    RunEnginePass();
    EXPECT_TRUE(othersMoved);
    EXPECT_EQ(scriptSteps, 1) << "the other port waited for the step";
    EXPECT_EQ(flashSteps, 1) << "the waiting port was visited again from within its own wait";
    // The download goes on with what its step handed back, not with what the other port's did.
    EXPECT_EQ(work(1).SendBuffer, "block");
    EXPECT_EQ(work(1).ReadWantCount, 1);
    EXPECT_EQ(work(1).ReadMode, STOP_R);
}

TEST_F(EngineTest, ABatchMakesDividerPassesWhileTheyMoveAndAtLeastOne) {
    struct Case {
        int32_t divider;
        std::vector<int> looksAfterBatches;
    };
    // A positive divider gives that many passes per batch, for example 3 looks after the first
    // batch and 9 after the third. Zero and negative dividers give one pass per batch.
    for (const Case& c : {Case{3, {3, 6, 9}}, Case{10, {10, 20, 30}}, Case{0, {1, 2, 3}},
                          Case{-3, {1, 2, 3}}}) {
        PortCollection.clear();
        PortCfg.assign({"COM1, 115200, DTR, ON"});
        NumPorts = 1;
        // The collection is rebuilt in each case with a `CountingPort`, because `addPort` would
        // supply a plain `FakePort` that does not count looks.
        auto port = std::make_shared<CountingPort>();
        PortCollection.add("COM1", port, 1);
        YieldDivider = c.divider;
        // A script that never ends: every pass moves.
        engineProcedures().RunScript = [](int, bool, const std::string&) {};
        StartEngine();
        work(1).ScriptActive = true;

        std::vector<int> seen;
        for (int batch = 0; batch < 3; ++batch) {
            const EngineBatch made = RunEngineBatch();
            EXPECT_TRUE(made.moved && !made.settled) << "divider " << c.divider;
            seen.push_back(port->looks);
        }
        EXPECT_EQ(seen, c.looksAfterBatches) << "divider " << c.divider;
    }
}

TEST_F(EngineTest, ABatchEndsAtThePassThatMovesNothing) {
    addPort(1);
    int steps = 0;
    engineProcedures().RunScript = [&](int p, bool, const std::string&) {
        if (++steps == 2)
            work(p).ScriptActive = false;
    };
    StartEngine();
    work(1).ScriptActive = true;

    EngineBatch batch = RunEngineBatch();
    // Two passes run the script, and the second one clears the flag. The third pass moves nothing,
    // so the batch ends there and is settled.
    EXPECT_EQ(batch.passes, 3);
    EXPECT_TRUE(batch.moved);
    EXPECT_TRUE(batch.settled);
    EXPECT_FALSE(NextEngineDeadline());
    batch = RunEngineBatch();
    EXPECT_EQ(batch.passes, 1);
    EXPECT_FALSE(batch.moved);

    // A held engine refuses the pass: the batch ends there, and the work waits.
    ASSERT_TRUE(SetDelay(1, "5"));
    // Once a delay is pending, the engine's next wake-up is one past the delay's own deadline.
    EXPECT_EQ(NextEngineDeadline(), record(1).DelayDeadline + 1);
    {
        const EngineHold hold;
        batch = RunEngineBatch();
        // While the engine is held, a batch makes a single pass that is refused, and the delay
        // stays pending.
        EXPECT_EQ(batch.passes, 1);
        EXPECT_FALSE(batch.moved);
    }
    EXPECT_TRUE(work(1).DelayPending);
    // A held port's work waits for its hold to end, which wakes the engine.
    const PortHold portHold(1);
    // Holding port 1 removes its delay from the deadlines, because the end of the hold wakes the
    // engine instead.
    EXPECT_FALSE(NextEngineDeadline());
}

TEST_F(EngineTest, StartClearsTheQueuesButKeepsWhatTheStartLeavesAlone) {
    PortWorkEntry& w = work(4);
    w.ScriptActive = w.FileDlActive = w.FlashDlActive = w.BootDlActive = true;
    w.WritePending = w.ReadArmPending = w.ReadActive = w.DelayPending = true;
    w.ReadWantCount = 9;
    w.SendBuffer = "x";
    w.ImageDlActive = w.ConfigReadPending = w.TimedReadOn = w.PortStopFlag = true;
    w.ReadBlockCount = 7;
    w.ReadMode = 3;
    StartEngine();
    EXPECT_TRUE(EngineRunFlag);
    EXPECT_FALSE(w.ScriptActive || w.FileDlActive || w.FlashDlActive || w.BootDlActive ||
                 w.WritePending || w.ReadArmPending || w.ReadActive || w.DelayPending);
    EXPECT_EQ(w.ReadWantCount, 0);
    EXPECT_TRUE(w.SendBuffer.empty());
    // Everything that `StartEngine` leaves alone is kept as it was, including the read counts and
    // the mode.
    EXPECT_TRUE(w.ImageDlActive && w.ConfigReadPending && w.TimedReadOn && w.PortStopFlag);
    EXPECT_EQ(w.ReadBlockCount, 7);
    EXPECT_EQ(w.ReadMode, 3);
}

TEST_F(EngineTest, FlashDownloadAlternatesItsStepsWithTheirReplies) {
    auto port = addPort(1);
    port->replyTo("S1", {"\x06"});
    std::vector<std::string> outputs{"S1", "S2", ""};
    int steps = 0;
    std::vector<int> judged; // ReplyByte at each response
    engineProcedures().FlashDownload = [&](int p, bool stop, const std::string& name) {
        EXPECT_EQ(p, 1);
        EXPECT_FALSE(stop);
        EXPECT_TRUE(name.empty());
        WaitOutputBytes = outputs[static_cast<size_t>(steps)];
        // Only the first step asks for a reply byte. The second hands back "S2" with no reply, and
        // the third hands back no bytes at all.
        ExpectedCount = steps == 0 ? 1 : 0;
        ReadStopMode = STOP_R_NUM;
        ++steps;
        return true;
    };
    engineProcedures().DownloadResponse = [&](int p) { judged.push_back(work(p).ReplyByte); };
    work(1).FlashDlActive = true;

    ASSERT_TRUE(passUntil([&] { return !work(1).FlashDlActive; }));
    EXPECT_EQ(port->writes, (std::vector<std::string>{"S1", "S2"}));
    // Only the one reply, 0x06, is judged, and it is judged through `ReplyByte`.
    EXPECT_EQ(judged, std::vector<int>{6});
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(port->count("ReadComm 2"), 1);
    EXPECT_TRUE(record(1).RecvText.empty()) << "a flash reply is not shown";
}

TEST_F(EngineTest, DownloadStepThatFailsEndsTheDownload) {
    addPort(1);
    int calls = 0;
    engineProcedures().BootDownload = [&](int, bool, const std::string&) {
        ++calls;
        return false;
    };
    work(1).BootDlActive = true;
    passes(3);
    EXPECT_FALSE(work(1).BootDlActive);
    // The step is called once; a `false` result clears the flag, so later passes do not call it
    // again.
    EXPECT_EQ(calls, 1);
}

TEST_F(EngineTest, ImageBankReplyIsReadInTheStepsBlockCount) {
    auto port = addPort(1);
    engineProcedures().ImagerBankDownload = [&](int, bool, const std::string&) {
        WaitOutputBytes = "\x1d\x16\x01";
        ExpectedCount = 1;
        WaitBlockCount = 4;
        ReadStopMode = STOP_R_CONTINUE;
        return true;
    };
    work(1).ImageDlActive = true;
    RunEnginePass();
    // After one pass, the step's bytes are waiting to be written and the read is queued behind
    // them with the step's own block count.
    EXPECT_TRUE(work(1).WritePending);
    EXPECT_EQ(work(1).ReadWantCount, 1);
    EXPECT_EQ(work(1).ReadBlockCount, 4);
    EXPECT_EQ(work(1).ReadMode, STOP_R_CONTINUE);
    EXPECT_TRUE(work(1).ReadArmPending && work(1).ReadActive);
    // Of the port object's calls, this pass made only the block-count call; nothing was written or
    // read yet.
    EXPECT_EQ(port->calls, std::vector<std::string>{"BlockCount 0"});
}

TEST_F(EngineTest, WorkWhoseProcedureIsNotInstalledSaysSoAndStopsThePort) {
    struct Case {
        bool PortWorkEntry::*flag;
        const char* line;
    };
    const Case cases[] = {
        {&PortWorkEntry::ScriptActive, "Script interpreter not available"},
        {&PortWorkEntry::FileDlActive, "File download not available"},
        {&PortWorkEntry::FlashDlActive, "Flash download not available"},
        {&PortWorkEntry::BootDlActive, "Boot download not available"},
        {&PortWorkEntry::ImageDlActive, "Image bank download not available"},
        {&PortWorkEntry::ConfigReadPending, "Configuration read-out not available"},
    };
    addPort(1);
    for (const Case& c : cases) {
        // Each case starts from a fresh entry, so only the flag under test is set.
        work(1) = PortWorkEntry{};
        console.list.items.clear();
        work(1).*c.flag = true;
        passes(2);
        // Two passes show the missing-procedure line just once, clear the flag and stop the port
        // without queuing a write.
        EXPECT_EQ(console.list.items, std::vector<std::string>{c.line});
        EXPECT_FALSE(work(1).*c.flag) << c.line;
        EXPECT_TRUE(work(1).PortStopFlag) << c.line;
        EXPECT_FALSE(work(1).WritePending) << c.line;
    }
}

TEST_F(EngineTest, ScriptWaitsForTheReadOfItsSecondPort) {
    addPort(1);
    auto second = addPort(2);
    int runs = 0;
    engineProcedures().RunScript = [&](int port, bool, const std::string&) {
        EXPECT_EQ(port, 1);
        ++runs;
    };
    work(1).ScriptActive = true;
    work(1).SecondPortIndex = 2;
    QueueReply(2, 1, 1, STOP_R_NUM);

    passes(4);
    // While port 2's read is active, port 1's script is not stepped at all.
    EXPECT_EQ(runs, 0);
    second->arrive("\x06");
    RunEnginePass(); // the second port's read ends in this pass, after the script port's visit
    EXPECT_FALSE(work(2).ReadActive);
    RunEnginePass();
    EXPECT_EQ(runs, 1);

    work(1).SecondPortIndex = 9; // no such port: the script is not held
    RunEnginePass();
    EXPECT_EQ(runs, 2);
}

TEST_F(EngineTest, PassIsNeverReEnteredAndWaitsWhileTheEngineIsHeld) {
    auto port = addPort(1);
    bool innerPass = true;
    engineProcedures().RunScript = [&](int, bool, const std::string&) {
        innerPass = RunEnginePass();
        work(1).ScriptActive = false;
    };
    work(1).ScriptActive = true;
    QueueWrite(2, "x"); // would move, were the inner pass made
    RunEnginePass();
    // A pass asked for from inside a script step is refused, so port 2's write stays queued.
    EXPECT_FALSE(innerPass);
    EXPECT_TRUE(work(2).WritePending);

    QueueWrite(1, "y");
    {
        const EngineHold hold;
        EXPECT_FALSE(EngineFree());
        // While the engine is held, the pass is refused and the write waits. It goes out in the
        // first pass after the hold ends.
        EXPECT_FALSE(RunEnginePass());
        EXPECT_TRUE(port->writes.empty());
    }
    EXPECT_TRUE(RunEnginePass());
    EXPECT_EQ(port->writes, std::vector<std::string>{"y"});
}

} // namespace
