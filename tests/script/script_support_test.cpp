/*
 * Tests the script support routines directly through EngineTest: the parent-script stack, delays,
 * printer reset, the blocking WriteReadOk round trip, read-out scripts and the unasked-data check.
 * Time comes from the fixture's fake clock, and engine passes run only when a test calls
 * RunEnginePass or passes, so each test decides when the engine acts. Where a test only needs to
 * see a script start or end, engineProcedures().RunScript is replaced by a lambda that counts or
 * fakes those steps.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_state/port_state.h"
#include "platform/dispatcher.h"
#include "script/engine_pass.h"
#include "script/script_support.h"
#include "tests/script/engine_fixture.h"

namespace {

TEST_F(EngineTest, ParentScriptsAreKeptFiveDeepAndComeBackInReverse) {
    for (int level = 1; level <= 6; ++level) {
        const ParentScript parent{level, "level" + std::to_string(level) + ".txt", level * 10,
                                  static_cast<int16_t>(level)};
        // Port 3 takes levels 1 to 5; the sixth push is refused, which checks that
        // kMaxParentScripts is five.
        EXPECT_EQ(PutFileNumber(3, parent), level <= kMaxParentScripts) << level;
    }
    // Pops return the pushed levels in reverse, with every field intact.
    for (int level = 5; level >= 1; --level) {
        const std::optional<ParentScript> parent = GetFileNumber(3);
        ASSERT_TRUE(parent) << level;
        EXPECT_EQ(parent->FileNum, level);
        EXPECT_EQ(parent->ScriptFile, "level" + std::to_string(level) + ".txt");
        EXPECT_EQ(parent->LineNumber, level * 10);
        EXPECT_EQ(parent->SectionCode, level);
    }
    EXPECT_FALSE(GetFileNumber(3));
    // Both the refused push and the pop from an empty stack are silent; only a bad port number is
    // reported.
    EXPECT_TRUE(console.list.items.empty());

    // Port 7 is outside the ports' range, so the push fails with a subscript error.
    EXPECT_FALSE(PutFileNumber(7, ParentScript{}));
    EXPECT_EQ(shown(), "Port 7 modControl PutFileNumber Error 9 Subscript out of range");
}

TEST_F(EngineTest, DelayValueIsAWholeNumberOfTenthsOfASecond) {
    struct Case {
        const char* text;
        std::optional<int64_t> delayMs;
    };
    // Values are tenths of a second, trimmed of blanks, so " 3 " gives 300 ms. "2.5" gives 200 and
    // negatives are accepted. 21474836 × 100 = 2147483600 still fits in 32 bits, while 21474837 ×
    // 100 = 2147483700 does not and is refused.
    const Case cases[] = {
        {"10", 1000}, {"0", 0},       {" 3 ", 300},  {"-2", -200},     {"2.5", 200},
        {"abc", {}},  {"", {}},       {"1 2", {}},   {"21474837", {}}, {"21474836", 2147483600},
    };
    for (const Case& c : cases) {
        // Clearing the state first lets the failing cases prove that they leave no delay pending.
        work(1).DelayPending = false;
        record(1).DelayDeadline = 0;
        EXPECT_EQ(SetDelay(1, c.text), c.delayMs.has_value()) << c.text;
        EXPECT_EQ(work(1).DelayPending, c.delayMs.has_value()) << c.text;
        if (c.delayMs) {
            EXPECT_EQ(record(1).DelayDeadline, time.clock.nowMs() + *c.delayMs) << c.text;
        }
    }
    EXPECT_TRUE(console.list.items.empty());
}

TEST_F(EngineTest, DelayHoldsTheScriptUntilItsDeadlineHasPassed) {
    addPort(1);
    int runs = 0;
    // The fake counts how often the engine resumes the script after the delay.
    engineProcedures().RunScript = [&](int, bool, const std::string&) { ++runs; };
    work(1).ScriptActive = true;

    ASSERT_TRUE(SetDelay(1, "10"));
    time.clock.advance(1000);
    // At exactly the deadline the delay still holds.
    passes(3);
    EXPECT_TRUE(work(1).DelayPending);
    EXPECT_EQ(runs, 0);
    time.clock.advance(1);
    // The first pass past the deadline only ends the delay; the script resumes on the pass after
    // it.
    RunEnginePass();
    EXPECT_FALSE(work(1).DelayPending);
    RunEnginePass();
    EXPECT_EQ(runs, 1);

    ASSERT_TRUE(SetDelay(1, "0")); // ends once the clock has moved on
    RunEnginePass();
    EXPECT_TRUE(work(1).DelayPending);
    time.clock.advance(1);
    RunEnginePass();
    EXPECT_FALSE(work(1).DelayPending);

    ASSERT_TRUE(SetDelay(1, "50")); // a stop ends it at once
    work(1).PortStopFlag = true;
    RunEnginePass();
    EXPECT_FALSE(work(1).DelayPending);
}

TEST_F(EngineTest, ResetAbandonsTheReadQueuesTheResetAndArmsTheWatchdog) {
    auto port = addPort(2);
    // A pending read is armed first, so the reset can be seen abandoning it.
    QueueReply(2, 4, 4, STOP_R_NUM);
    ResetPrinter(2);
    EXPECT_FALSE(work(2).ReadArmPending);
    EXPECT_FALSE(work(2).ReadActive);
    EXPECT_EQ(windows.watchdogs, (std::vector<std::pair<int, int>>{{2, 800}}));
    // The reset is only queued; the next pass writes it.
    EXPECT_TRUE(port->writes.empty()) << "the engine sends it";
    RunEnginePass();
    EXPECT_EQ(port->writes, std::vector<std::string>{"\x1d\xff"});
}

TEST_F(EngineTest, WriteReadOkWritesAndWaitsForTheWholeReply) {
    auto port = addPort(1);
    port->replyTo("Q", {"\x06", "\x15"});
    // The stop flag and the old reply are set beforehand so the call can be seen clearing both.
    work(1).PortStopFlag = true;
    record(1).RecvText = "old";
    EXPECT_TRUE(WriteReadOk("Q", 2, true, 1));
    EXPECT_EQ(port->writes, std::vector<std::string>{"Q"});
    // In hex mode the two reply bytes are stored as hex pairs, each followed by a blank.
    EXPECT_EQ(record(1).RecvText, "06 15 ");
    EXPECT_TRUE(work(1).RecvHexMode);
    EXPECT_FALSE(work(1).PortStopFlag);
    // The engine writes, sets the wanted count and a block count of 1, then reads the two bytes.
    const std::vector<std::string> calls{"WriteComm", "ReadCount 2", "BlockCount 1", "ReadComm 2"};
    EXPECT_EQ(port->calls, calls);

    // No reply wanted: true once written, nothing read.
    port->calls.clear();
    // A reply length of 0 ends the call after the write, and hex mode follows the flag passed in.
    EXPECT_TRUE(WriteReadOk("P", 0, false, 1));
    EXPECT_EQ(port->calls, std::vector<std::string>{"WriteComm"});
    EXPECT_FALSE(work(1).RecvHexMode);
}

TEST_F(EngineTest, WriteReadOkEndsOnCancelAndKeepsTheEngineOffItsPortOnly) {
    auto port = addPort(1);
    auto other = addPort(2);
    QueueWrite(1, "queued"); // work of the same port: it waits, untouched
    QueueWrite(2, "other port"); // work of another port: it goes on meanwhile
    // The posted work runs while WriteReadOk waits: one engine pass, then a cancel.
    platform::dispatcher().post([&] {
        RunEnginePass();
        work(1).PortStopFlag = true; // the operator's Cancel
    });
    EXPECT_FALSE(WriteReadOk("Q", 3, false, 1));
    EXPECT_EQ(other->writes, std::vector<std::string>{"other port"});
    EXPECT_EQ(port->writes, std::vector<std::string>{"Q"});
    EXPECT_EQ(console.list.items, std::vector<std::string>{"Operator requested cancel"});
    // After the cancel, port 1 is no longer held, so the engine may serve it again.
    EXPECT_FALSE(PortHeld(1));
    // The queued write goes out once, as it was queued.
    EXPECT_TRUE(work(1).WritePending);
    EXPECT_EQ(work(1).SendBuffer, "queued");
    work(1).PortStopFlag = false;
    passes(3);
    EXPECT_EQ(port->writes, (std::vector<std::string>{"Q", "queued"}));

    // A write that never completes ends on the cancel as well.
    console.list.items.clear();
    // The port's writes never finish. "W" still returns true once written, while "X" waits for
    // that write until the cancel, so only one WriteComm is made.
    port->writeBusyPolls = 1'000'000;
    port->calls.clear();
    EXPECT_TRUE(WriteReadOk("W", 0, false, 1));
    platform::dispatcher().post([&] { work(1).PortStopFlag = true; });
    EXPECT_FALSE(WriteReadOk("X", 0, false, 1));
    EXPECT_EQ(console.list.items, std::vector<std::string>{"Error or operator requested cancel"});
    EXPECT_EQ(port->count("WriteComm"), 1);
}

TEST_F(EngineTest, WriteReadOkGivesUpOnASilentPrinterAtThePortsTimeOut) {
    struct Case {
        int64_t recvTimeoutMs; // TIME TOUT of the port; 0: none
        int32_t replyLength;
        int writeBusyPolls;    // the port's previous write never completes
        int64_t endsAfterMs;
    };
    // Without a port time-out, WriteReadOk gives up after 5000 ms, and the same limit applies when
    // an earlier write never completes. A TIME TOUT of 1500 ms shortens the wait to 1500.
    const Case cases[] = {
        {0, 6, 0, 5000},
        {1500, 6, 0, 1500},
        {0, 0, 1'000'000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recvTimeoutMs);
        resetEngineAndPorts();
        console.list.items.clear();
        auto port = addPort(1);
        // Two bytes of six come; the rest never does.
        port->replyTo("V", {"AB"});
        record(1).RecvTimeoutMs = c.recvTimeoutMs;
        if (c.writeBusyPolls) {
            port->writeBusyPolls = c.writeBusyPolls;
            ASSERT_TRUE(port->WriteComm("earlier"));
        }
        const int64_t start = time.clock.nowMs();
        EXPECT_FALSE(WriteReadOk("V", c.replyLength, true, 1));
        EXPECT_EQ(time.clock.nowMs() - start, c.endsAfterMs);
        EXPECT_EQ(console.list.items, std::vector<std::string>{"Time out"});
        if (c.replyLength != 0) {
            EXPECT_EQ(record(1).RecvText, "41 42 ");
            // The read is given up: later bytes are unasked data.
            EXPECT_EQ(port->StopRead(), STOP_R);
            EXPECT_EQ(port->ReadCount(), 1);
        }
    }
}

TEST_F(EngineTest, WriteReadOkReportsWhatFails) {
    auto port = addPort(1);
    port->writeSucceeds = false;
    port->failureText = "Write failed";
    EXPECT_FALSE(WriteReadOk("Q", 1, false, 1));
    port->writeSucceeds = true;
    port->readCommSucceeds = false;
    port->failureText = "Read failed";
    EXPECT_FALSE(WriteReadOk("Q", 1, false, 1));
    // Port 3 was never added, which the error text reports as a subscript error.
    EXPECT_FALSE(WriteReadOk("Q", 1, false, 3)); // no such port
    EXPECT_EQ(shown(), "Write failed" "Read failed"
                       "modControl WriteReadOk Error 9: Subscript out of range");
}

TEST_F(EngineTest, ReadOutScriptStartsOnlyOnAnIdlePortThatIsOn) {
    addPort(1);
    addPort(2, "COM2, 115200, DTR, OFF");
    std::vector<std::string> started;
    engineProcedures().RunScript = [&](int port, bool stop, const std::string& name) {
        EXPECT_FALSE(stop);
        started.push_back(std::to_string(port) + " " + name);
    };

    // Port 0 reports that no port is active, and the port set OFF refuses.
    EXPECT_FALSE(ProcessTextFile(0, "cfg.txt"));
    EXPECT_FALSE(ProcessTextFile(2, "cfg.txt"));
    work(1).FlashDlActive = true;
    EXPECT_FALSE(ProcessTextFile(1, "cfg.txt"));
    work(1).FlashDlActive = false;
    // Only a flash download marks port 1 busy, so this start succeeds.
    work(1).ImageDlActive = true; // an image-bank download does not make the port busy
    EXPECT_TRUE(ProcessTextFile(1, "cfg.txt"));
    EXPECT_EQ(console.list.items,
              (std::vector<std::string>{"No Active Ports", "Port  2 is Off", "Port  1 is active"}));
    EXPECT_EQ(started, std::vector<std::string>{"1 cfg.txt"});
    EXPECT_TRUE(work(1).ScriptActive);
    EXPECT_TRUE(work(1).ConfigReadPending);
    // A started read-out leaves the port in STOP_R read mode with a config read pending.
    EXPECT_EQ(work(1).ReadMode, STOP_R);
}

TEST_F(EngineTest, ReadOutIsHandedToItsWindowOnceTheScriptHasEnded) {
    auto port = addPort(1);
    std::vector<int> readOuts;
    engineProcedures().ProcessConfigFile = [&](int p, bool) { readOuts.push_back(p); };
    engineProcedures().RunScript = [&](int p, bool, const std::string& name) {
        // Called with a file name, the fake is the script's start and queues one request. Called
        // without one, it is the engine resuming the script, and it ends it.
        if (!name.empty()) { // the start: one request with its reply
            QueueWrite(p, "CFG?");
            return;
        }
        work(p).ScriptActive = false; // the script's end
        work(p).PortStopFlag = true;
    };
    ASSERT_TRUE(ProcessTextFile(1, "cfg.txt"));
    RunEnginePass();
    EXPECT_EQ(port->writes, std::vector<std::string>{"CFG?"});
    EXPECT_TRUE(readOuts.empty());
    // The read-out goes to ProcessConfigFile only after the script has ended, and only once.
    passes(3);
    EXPECT_EQ(readOuts, std::vector<int>{1});
    EXPECT_FALSE(work(1).ConfigReadPending);

    // A script that stops in its first step (its file cannot be read, say) is no fetch.
    engineProcedures().RunScript = [&](int p, bool, const std::string&) {
        work(p).ScriptActive = false;
        work(p).PortStopFlag = true;
    };
    // A script that ends inside its first step returns false and leaves no read-out pending.
    EXPECT_FALSE(ProcessTextFile(1, "cfg.txt"));
    EXPECT_FALSE(work(1).ConfigReadPending);
    passes(3);
    EXPECT_EQ(readOuts, std::vector<int>{1});

    engineProcedures().RunScript = nullptr;
    work(1).PortStopFlag = false;
    // Without a RunScript procedure, the start is refused with a console message and the port
    // stays idle.
    EXPECT_FALSE(ProcessTextFile(1, "cfg.txt"));
    EXPECT_TRUE(console.contains("Script interpreter not available"));
    EXPECT_FALSE(work(1).ScriptActive);
    EXPECT_FALSE(work(1).ConfigReadPending);
}

TEST_F(EngineTest, UnaskedDataIsLookedForOnlyOnConfiguredPortsThatAreOn) {
    auto on = addPort(1);
    auto off = addPort(2, "COM2, 115200, DTR, OFF");
    on->arrive("x");
    off->arrive("y");
    // Only port 1 is configured and on, so only its waiting byte counts as unasked data.
    EXPECT_TRUE(DataAvailable(1));
    EXPECT_FALSE(DataAvailable(2));
    EXPECT_FALSE(DataAvailable(3)); // above NumPorts: the collection is not asked
    EXPECT_TRUE(console.list.items.empty());
}

} // namespace
