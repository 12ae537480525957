#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <vector>

#include "ports/serial_port.h"
#include "tests/ports/pty_printer_fixture.h"

namespace {

class SerialReadCycle : public testsupport::PtyReadCycleFixture<clsRS232> {
protected:
    void SetUp() override {
        log.look();
        ASSERT_TRUE(port.OpenComm("COM3")) << port.LastError();
        log.look();
    }
};

} // namespace

TEST_F(SerialReadCycle, RequestSizesAgainstAPrinterThatFillsEachRead) {
    struct Case {
        int32_t target;
        int32_t block;
        std::vector<uint32_t> sizes; // the one outstanding since open first, the idle one last
    };
    const Case cases[] = {
        {6, 4, {1, 4, 1, 1}},
        {5, 1, {1, 4, 1}},
        {5, 0, {1, 4, 1}},
        {3, 8, {1, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << ", block " << c.block);
        ASSERT_TRUE(port.OpenComm("COM3")) << port.LastError();
        log.restart();
        log.look();
        startCycle(c.target, c.block);
        const std::string reply = everyByte(static_cast<size_t>(c.target));
        ASSERT_TRUE(printer.send(reply));
        ASSERT_TRUE(pollUntilComplete());
        EXPECT_EQ(log.sizes, c.sizes);
        EXPECT_EQ(port.StopRead(), STOP_R);
        EXPECT_EQ(port.GetReadData(), reply);
        EXPECT_EQ(port.ReadCount(), 1);
        EXPECT_EQ(port.BlockCount(), 1);
    }
}

TEST_F(SerialReadCycle, ALongReplyComesBackIntactInRequestsTheBufferHolds) {
    startCycle(5000, 1);
    const std::string reply = everyByte(5000);
    ASSERT_TRUE(printer.send(reply));
    ASSERT_TRUE(pollUntilComplete());
    EXPECT_EQ(port.GetReadData(), reply);
    ASSERT_FALSE(log.sizes.empty());
    EXPECT_LE(*std::max_element(log.sizes.begin(), log.sizes.end()), 1024u);
    EXPECT_EQ(std::accumulate(log.sizes.begin(), log.sizes.end() - 1, 0u), 5000u); // less the idle read
}

TEST_F(SerialReadCycle, TheStopCodeIsTheCompletionMark) {
    startCycle(3, 1);
    EXPECT_EQ(port.StopRead(), STOP_R_CONTINUE);
    EXPECT_FALSE(port.ReadIsComplete()); // nothing came: the read is still running
    port.StopRead(STOP_R);
    EXPECT_TRUE(port.ReadIsComplete());
    port.StopRead(STOP_R_CONTINUE);
    EXPECT_FALSE(port.ReadIsComplete());
}

TEST_F(SerialReadCycle, ACompleteCycleKeepsTakingInUntilCollected) {
    startCycle(2, 1);
    ASSERT_TRUE(printer.send("OK"));
    ASSERT_TRUE(pollUntilComplete());

    const uint64_t before = port.device().readRequests();
    ASSERT_TRUE(printer.send("Z"));
    // The byte is taken in by a poll that still answers true, and the idle read starts again.
    ASSERT_TRUE(eventually([&] {
        EXPECT_TRUE(port.ReadIsComplete());
        return port.device().readRequests() > before;
    }));
    EXPECT_EQ(port.GetReadData(), "OKZ");
}

TEST_F(SerialReadCycle, ReadCommKeepsABlockNotYetCollected) {
    startCycle(4, 1);
    ASSERT_TRUE(printer.send("AB"));
    ASSERT_TRUE(eventually([&] {
        const bool complete = port.ReadIsComplete();
        log.look();
        return !complete && port.BlockIsComplete();
    }));
    EXPECT_TRUE(port.ReadComm(STOP_R_NUM));
    ASSERT_TRUE(printer.send("CD"));
    ASSERT_TRUE(pollUntilComplete());
    EXPECT_EQ(port.GetReadData(), "ABCD");
}

TEST_F(SerialReadCycle, DataNobodyAskedForIsTakenInByDataAvailable) {
    ASSERT_TRUE(printer.send(std::string("\0\x1B", 2)));
    std::string text;
    ASSERT_TRUE(eventually([&] {
        if (port.DataAvailable())
            text += port.GetReadData();
        return text.size() >= 2;
    }));
    EXPECT_EQ(text, std::string("\0\x1B", 2));
    EXPECT_EQ(port.LastError(), "");
}

TEST_F(SerialReadCycle, EveryReplyOfManyQuickExchangesCompletesItsCycle) {
    // The reply comes while the poll looks at the running read: a byte taken in as the read ends
    // must end the cycle, never count as a block of one still running.
    printer.addRule("\x10\x04\x01", "\x16");
    constexpr int kExchanges = 1000;
    std::string replies;
    for (int i = 0; i < kExchanges; ++i) {
        startCycle(1, 1);
        port.StopRead(STOP_R_CONTINUE);
        ASSERT_TRUE(port.WriteComm("\x10\x04\x01")) << port.LastError();
        // Polled without a pause, as a busy engine does; the bytes of a block are collected.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        bool complete = false;
        while (!complete && std::chrono::steady_clock::now() < deadline) {
            complete = port.ReadIsComplete();
            if (!complete && port.BlockIsComplete())
                replies += port.GetReadData();
        }
        ASSERT_TRUE(complete) << "exchange " << i << " never completed";
        replies += port.GetReadData();
        // The reply may be in before the I/O thread has seen the request leave: as the engine
        // does, the next write waits until this one has ended.
        ASSERT_TRUE(eventually([&] { return port.WriteIsComplete(); }))
            << "exchange " << i << ": the write never ended";
        EXPECT_FALSE(port.WriteFailed()) << "exchange " << i << ": " << port.LastError();
    }
    EXPECT_EQ(replies, std::string(kExchanges, '\x16'));
}

TEST_F(SerialReadCycle, AnAdaptorReadThatEndsAtOnceWithNothingIsAnError) {
    struct Case {
        const char* name;
        bool complete;
        const char* error;
    };
    const Case cases[] = {{"COM3x", false, "Read Error: 0"}, {"COM3", true, ""}};
    for (const auto& c : cases) {
        ASSERT_TRUE(port.OpenComm(c.name));
        // "Return at once" time-outs: the idle read after the cycle ends inside its request.
        port.ReadTotalTimeoutMultiplier(0);
        port.ReadTotalTimeoutConstant(0);
        ASSERT_TRUE(port.SetCommTimeouts());
        ASSERT_TRUE(printer.send("A"));
        bool complete = false;
        ASSERT_TRUE(eventually([&] {
            complete = port.ReadIsComplete();
            return complete || port.LastError() != "";
        }));
        EXPECT_EQ(complete, c.complete) << c.name;
        EXPECT_EQ(port.LastError(), c.error) << c.name;
        EXPECT_EQ(port.GetReadData(), "A") << c.name;
    }
}

TEST_F(SerialReadCycle, ATargetLoweredBelowWhatHasComeCompletesTheCycleAtOnce) {
    // An image's header tells its length once the bytes are in: the read asked for more and is
    // still running, but the cycle is complete now, not when that read times out.
    startCycle(500, 500);
    const std::string reply = everyByte(40);
    ASSERT_TRUE(printer.send(reply));
    std::string text;
    ASSERT_TRUE(eventually([&] {
        EXPECT_FALSE(port.ReadIsComplete());
        if (port.BlockIsComplete())
            text += port.GetReadData();
        return text.size() == reply.size();
    }));
    port.ReadCount(40);
    EXPECT_TRUE(port.ReadIsComplete());
    EXPECT_EQ(port.StopRead(), STOP_R);
    EXPECT_EQ(port.GetReadData(), "");
    EXPECT_EQ(text, reply);

    // The running read carries on as the idle one: what comes next starts the next cycle.
    startCycle(2, 1);
    ASSERT_TRUE(printer.send("OK"));
    ASSERT_TRUE(pollUntilComplete());
    EXPECT_EQ(port.GetReadData(), "OK");
}
