/*
 * Tests clsLPT on a pseudo-terminal whose other end acts as the printer, with the read-cycle
 * helpers, printer and request log of PtyReadCycleFixture. devices.ini maps LPT1 to the pty and
 * each test opens it first. The tests then drive reads through startCycle with a target count and
 * a block size, along with writes, one-byte polls and event watches. They check the request sizes
 * logged, the bytes handed back and the LastError texts. The cases cover the default timeouts,
 * opening by name or path, block-split requests, data taken early by DataAvailable, writes waiting
 * on a pending read, failed and empty reads, and reopening after a close cut a read short.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ports/parallel_port.h"
#include "tests/ports/pty_printer_fixture.h"
#include "tests/support/fake_clock.h"

namespace {

class ParallelPort : public testsupport::PtyReadCycleFixture<clsLPT> {
protected:
    ParallelPort() {
        // LPT2 points to a path in the temp folder that the tests never create, so opening it
        // fails.
        home.write("devices.ini", "[Devices]\nLPT1=" + pty.slavePath() + "\nLPT2=" + home.file("none") + "\n");
    }

    void SetUp() override {
        ASSERT_TRUE(port.OpenComm("LPT1")) << port.LastError();
        log.look();
    }
};

} // namespace

TEST_F(ParallelPort, OpenStartsNoReadAndAnyNameTheSystemKnowsWillDo) {
    // Opening starts no read. Reads default to an interval of -1, a multiplier of 1 and a 3000 ms
    // constant; writes default to 100 and 3000.
    EXPECT_EQ(port.device().readRequests(), 0u);
    EXPECT_TRUE(port.ReadStopped());
    EXPECT_EQ(port.ReadIntervalTimeout(), -1);
    EXPECT_EQ(port.ReadTotalTimeoutMultiplier(), 1);
    EXPECT_EQ(port.ReadTotalTimeoutConstant(), 3000);
    EXPECT_EQ(port.WriteTotalTimeoutMultiplier(), 100);
    EXPECT_EQ(port.WriteTotalTimeoutConstant(), 3000);

    clsLPT second;
    // LPT1 is already held by the fixture's port, giving error 5; the absent LPT2 node gives error
    // 2.
    EXPECT_FALSE(second.OpenComm("LPT1"));
    EXPECT_EQ(second.LastError(), "Invalid Handle: 5");
    EXPECT_FALSE(second.OpenComm("LPT2"));
    EXPECT_EQ(second.LastError(), "Invalid Handle: 2");

    // Closing an already closed port still reports success.
    EXPECT_TRUE(port.CloseComm());
    EXPECT_TRUE(port.CloseComm());
    // A device path works as well as an LPTn name, now that the first port has let go of the pty.
    EXPECT_TRUE(second.OpenComm(pty.slavePath())); // no name check
}

TEST_F(ParallelPort, RequestSizesFollowTheBlockSize) {
    struct Case {
        int32_t target;
        int32_t block;
        std::vector<uint32_t> sizes;
    };
    // Target 6 with block 4 asks for 4 and then 2. Blocks of 1 or 0 ask for all 6 at once. Target
    // 2000 with block 1 is split into 1024 and the 976 left over.
    const Case cases[] = {{6, 4, {4, 2}}, {6, 1, {6}}, {6, 0, {6}}, {2000, 1, {1024, 976}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << ", block " << c.block);
        // The log keeps sizes across cycles, so it is cleared before each case.
        log.sizes.clear();
        startCycle(c.target, c.block);
        const std::string reply = everyByte(static_cast<size_t>(c.target));
        ASSERT_TRUE(printer.send(reply));
        ASSERT_TRUE(pollUntilComplete());
        EXPECT_EQ(log.sizes, c.sizes);
        EXPECT_TRUE(port.ReadStopped());
        // A completed cycle leaves StopRead at STOP_R.
        EXPECT_EQ(port.StopRead(), STOP_R);
        // Polls before collection take nothing in twice.
        EXPECT_TRUE(port.ReadIsComplete());
        EXPECT_TRUE(port.ReadIsComplete());
        EXPECT_EQ(port.GetReadData(), reply);
    }
}

TEST_F(ParallelPort, DataAvailableTakesABlockWithoutCountingIt) {
    port.ReadTotalTimeoutConstant(20); // reads end soon with what came
    ASSERT_TRUE(port.SetCommTimeouts());
    // Sent before the read is asked for, so that a slow machine cannot let the short read end
    // empty first.
    ASSERT_TRUE(printer.send("AB"));
    startCycle(4, 4);
    // DataAvailable hands back the two bytes that came before the four-byte target was met, and
    // the read stops.
    ASSERT_TRUE(eventually([&] { return port.DataAvailable(); }));
    EXPECT_TRUE(port.ReadStopped());
    EXPECT_EQ(port.GetReadData(), "AB");

    // The total is still 0: four more bytes make the cycle.
    ASSERT_TRUE(printer.send("CDEF"));
    ASSERT_TRUE(pollUntilComplete());
    EXPECT_EQ(port.GetReadData(), "CDEF");
}

TEST_F(ParallelPort, AWriteWaitsWhileAReadIsOutstanding) {
    // How long the write waited, on a clock that moves only while something waits on it.
    const auto waitedMs = [&](const std::string& bytes) {
        testsupport::FakeTime time;
        const int64_t start = time.clock.nowMs();
        EXPECT_TRUE(port.WriteComm(bytes));
        return time.clock.nowMs() - start;
    };
    // With no read outstanding the write does not wait on the clock at all.
    EXPECT_EQ(waitedMs("ES"), 0);
    ASSERT_TRUE(eventually([&] { return port.WriteIsComplete(); }));

    // The printer sends nothing, so this one-byte read stays outstanding while the write is made.
    startCycle(1, 1);
    ASSERT_FALSE(port.ReadStopped());
    EXPECT_GE(waitedMs("C"), 15);
    ASSERT_TRUE(eventually([&] { return port.WriteIsComplete(); }));
    EXPECT_TRUE(printer.waitForReceived(3, kWaitMs));
    // Both writes reach the printer whole and in order.
    EXPECT_EQ(printer.received(), "ESC");

    // ReadShutdown leaves the read alone.
    EXPECT_TRUE(port.ReadShutdown(STOP_R_FORCE));
    EXPECT_FALSE(port.ReadStopped());
    // StopRead stays STOP_R_NUM rather than taking the STOP_R_FORCE passed to ReadShutdown.
    EXPECT_EQ(port.StopRead(), STOP_R_NUM);
}

TEST_F(ParallelPort, AFailedReadRequestEndsThePollWithItsError) {
    // An empty file opens (no name check) but can never deliver a byte.
    clsLPT file;
    ASSERT_TRUE(file.OpenComm(home.write("empty", "")));
    file.ReadCount(2);
    file.BlockCount(1);
    // ReadComm still returns true. The failed request shows only in LastError, and the port counts
    // as stopped.
    EXPECT_TRUE(file.ReadComm(STOP_R_NUM));
    EXPECT_EQ(file.LastError(), "Start Read Error: 1167");
    EXPECT_TRUE(file.ReadStopped());
    // The next poll reports completion and keeps the start error.
    EXPECT_TRUE(file.ReadIsComplete());
    EXPECT_EQ(file.LastError(), "Start Read Error: 1167");
}

TEST_F(ParallelPort, ATargetOfNothingAsksForNothing) {
    // A zero target sets "Read Error: 0" at once and logs one request of size 0; the first poll
    // then clears LastError.
    startCycle(0, 0);
    EXPECT_EQ(port.LastError(), "Read Error: 0");
    EXPECT_TRUE(port.ReadStopped());
    EXPECT_TRUE(port.ReadIsComplete());
    EXPECT_EQ(port.LastError(), "");
    EXPECT_EQ(log.sizes, std::vector<uint32_t>{0});
}

TEST_F(ParallelPort, PollDevAsksForOneByte) {
    // PollDev leaves a one-byte request outstanding, answered here by the printer's "?".
    EXPECT_TRUE(port.PollDev());
    log.look();
    EXPECT_EQ(port.StopRead(), STOP_R);
    EXPECT_FALSE(port.ReadStopped());
    EXPECT_EQ(log.sizes, std::vector<uint32_t>{1});
    ASSERT_TRUE(printer.send("?"));
    ASSERT_TRUE(eventually([&] { return port.ReadIsComplete(); }));
    EXPECT_EQ(port.GetReadData(), "?");
}

TEST_F(ParallelPort, LineEventWatchReportsStartingTroubleOnlyInLastError) {
    // Mask 1 puts "Start Event Error: 87" in LastError yet still returns true. Mask 16 starts a
    // watch that reports nothing until CloseComm ends it, which counts as an event.
    EXPECT_TRUE(port.EventWatchStartedOk(1));
    EXPECT_EQ(port.LastError(), "Start Event Error: 87");
    EXPECT_TRUE(port.EventWatchStartedOk(16));
    EXPECT_FALSE(port.EventOccurred());
    EXPECT_TRUE(port.CloseComm());
    EXPECT_TRUE(port.EventOccurred());
}

TEST_F(ParallelPort, EveryRequestIsTakenInHoweverItEndsAndTheNextOneReadsAgain) {
    // The console's way: a cycle per send, its reply taken in by DataAvailable alone.
    port.ReadTotalTimeoutConstant(50); // an unanswered request ends soon, empty
    ASSERT_TRUE(port.SetCommTimeouts());
    enum class Reply { BeforeTheRequest, AfterTheRequest, None };
    const auto exchange = [&](Reply when, const std::string& reply) {
        if (when == Reply::BeforeTheRequest) {
            ASSERT_TRUE(printer.send(reply));
            // The reply must be queued at the slave end before the request is made, so it is read
            // in by the request rather than after it.
            ASSERT_TRUE(eventually([&] { return pty.queuedAtSlave() == static_cast<int>(reply.size()); }));
        }
        // Target and block are both the reply length, so a single request covers the whole reply.
        startCycle(static_cast<int32_t>(reply.size()), static_cast<int32_t>(reply.size()));
        if (when == Reply::AfterTheRequest)
            ASSERT_TRUE(printer.send(reply));
        if (when == Reply::None) {
            // The request ends empty: nothing is shown, and the request is over.
            ASSERT_TRUE(eventually([&] { return port.ReadStopped() || port.DataAvailable(); }));
            EXPECT_TRUE(port.ReadStopped());
            EXPECT_EQ(port.GetReadData(), "");
            return;
        }
        ASSERT_TRUE(eventually([&] { return port.DataAvailable(); }));
        EXPECT_EQ(port.GetReadData(), reply);
    };
    // All nine orderings of two exchanges are run one after another on the same port.
    const Reply orders[] = {Reply::BeforeTheRequest, Reply::AfterTheRequest, Reply::None};
    for (const Reply first : orders) {
        for (const Reply next : orders) {
            SCOPED_TRACE(testing::Message() << "first " << static_cast<int>(first) << ", then "
                                            << static_cast<int>(next));
            exchange(first, "first reply");
            exchange(next, "next reply");
            // Nothing is left unread at the slave, so each reply was taken in by its own request.
            EXPECT_EQ(pty.queuedAtSlave(), 0);
        }
    }
}

TEST_F(ParallelPort, AReopenedPortAsksAgainForARequestTheCloseCutShort) {
    // Nothing is sent, so the request stays outstanding until CloseComm ends it.
    startCycle(4, 4);
    ASSERT_FALSE(port.ReadStopped());
    ASSERT_TRUE(port.CloseComm());
    EXPECT_TRUE(port.ReadStopped());
    ASSERT_TRUE(port.OpenComm("LPT1")) << port.LastError();
    startCycle(4, 4);
    ASSERT_TRUE(printer.send("ABCD"));
    ASSERT_TRUE(pollUntilComplete());
    // The reopened port reads all four bytes, so the request cut short by the close takes none of
    // them.
    EXPECT_EQ(port.GetReadData(), "ABCD");
}
