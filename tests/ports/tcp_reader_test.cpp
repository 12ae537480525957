/*
 * Tests the threaded TCP reader by giving it one end of a connected stream socket pair while the
 * test writes to the other end. Each test starts a run with a wanted byte count and block size,
 * then waits on the dispatcher until the owner is told the read stopped. The owner supplies the
 * stop code and read count the reader consults, and it logs stop and error callbacks. The
 * fixture's read callback writes events into that same log, so their order against the stop can be
 * checked. SetUp opens the reader thread before any run, and TearDown closes it before closing
 * either descriptor.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dispatcher.h"
#include "ports/port_interface.h"
#include "ports/tcp_reader.h"
#include "tests/support/loopback.h"

namespace {

// The port side of a reader: keeps what the reader tells it, in order.
class RecordingOwner : public ThreadedReadOwner {
public:
    int32_t StopRead() const override { return stopCode; }
    int32_t ReadCount() const override { return readCount; }
    // Logs each call as well as keeping the last value, so a test can see where "stopped" falls
    // between the events.
    void ReadStopped(bool value) override {
        stopped = value;
        log.push_back(value ? "stopped" : "running");
    }
    bool ServerMode() const override { return false; }
    int32_t ReadPending() const override { return readPending; }
    void ReadPending(int32_t value) override { readPending = value; }
    int32_t DriverType() const override { return 0; }
    void ReaderError(const std::string& text) override {
        error = text;
        log.push_back("error:" + text);
    }

    // STOP_R_NUM ends a run once the wanted count is reached, which most tests rely on; the others
    // set their own code first.
    int32_t stopCode = STOP_R_NUM;
    int32_t readCount = 0;
    int32_t readPending = 0;
    bool stopped = false;
    std::string error;
    std::vector<std::string> log;
};

// A reader on one end of a connected pair of stream sockets; the test is the printer on the
// other end. The reader reads for `owner`, whose events land in its log as "event:<bytes>".
class TcpReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        // A connected stream pair gives the reader a descriptor it can receive from, with no
        // network set up.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        portEnd = fds[0];
        printerEnd = fds[1];
        reader.oRead = [this](int32_t count, const std::string& bytes) {
            // Every event must carry exactly as many bytes as its count says.
            EXPECT_EQ(count, static_cast<int32_t>(bytes.size()));
            owner.log.push_back("event:" + bytes);
            ++events;
        };
        // The reader thread has to exist before StartRead can hand it a run.
        ASSERT_TRUE(reader.OpenRdThread());
    }
    void TearDown() override {
        // The reader is closed while its descriptor is still open, so its thread is not left
        // receiving on a closed descriptor.
        EXPECT_TRUE(reader.CloseTCPRdThread());
        ::close(portEnd);
        // printerCloses sets this to -1 once it has closed the end itself, so it is not closed
        // twice.
        if (printerEnd >= 0)
            ::close(printerEnd);
    }

    void start(int32_t wanted, int32_t blockSize) {
        // readCount is set as well, because the reader re-reads the port's count after each block;
        // stopped is cleared so waitStopped waits for this run and not the last one.
        owner.readCount = wanted;
        owner.stopped = false;
        ASSERT_TRUE(reader.StartRead(wanted, blockSize, portEnd, &owner));
    }
    bool waitStopped() {
        return platform::dispatcher().waitFor(5000, [this] { return owner.stopped; });
    }
    void printerSends(const std::string& bytes) { ASSERT_TRUE(testsupport::writeAll(printerEnd, bytes)); }
    void printerCloses() {
        ::close(printerEnd);
        printerEnd = -1;
    }

    int portEnd = -1;
    int printerEnd = -1;
    RecordingOwner owner;
    clsTCPRd reader;
    int events = 0;
};

} // namespace

// Four bytes in blocks of two: "AB" leaves the run short, and "CD" reaches the count. The owner is
// told of the stop before that last event is delivered.
TEST_F(TcpReaderTest, BlocksArriveAsEventsAndThePortIsToldItStoppedBeforeTheLastOne) {
    printerSends("ABCD");
    start(4, 2);
    EXPECT_TRUE(owner.log.empty()) << "StartRead returns before anything is received";

    ASSERT_TRUE(waitStopped());

    EXPECT_EQ(owner.log, (std::vector<std::string>{"event:AB", "stopped", "event:CD"}));
}

// With a block size of 0 each receive asks for one byte, and a zero byte comes through as an event
// of its own.
TEST_F(TcpReaderTest, BlockSizeZeroReadsOneByteAtATimeZeroBytesIncluded) {
    printerSends(std::string("A\0C", 3));
    start(3, 0);
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(owner.log, (std::vector<std::string>{"event:A", std::string("event:\0", 7), "stopped",
                                                   "event:C"}));
}

// A run that wants 0 bytes reports the stop without receiving, so the byte already sent waits in
// the socket.
TEST_F(TcpReaderTest, NothingWantedEndsTheRunWithoutReceiving) {
    printerSends("X");
    start(0, 10);
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(owner.log, (std::vector<std::string>{"stopped"}));
    // The byte is still there for the next run.
    start(1, 10);
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(owner.log.back(), "event:X");
}

// This callback replaces the fixture's, so it neither counts events nor checks sizes. It raises
// the count to 4 after every block, so a run started for 2 bytes reads on to "D".
TEST_F(TcpReaderTest, ACountRaisedDuringTheRunIsReadTo) {
    reader.oRead = [this](int32_t, const std::string& bytes) {
        owner.log.push_back("event:" + bytes);
        owner.readCount = 4; // the caller wants more after the first block
    };
    printerSends("ABCDE");
    start(2, 1);
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(owner.log, (std::vector<std::string>{"event:A", "event:B", "event:C", "stopped",
                                                   "event:D"}));
}

// STOP_R_CONTINUE never stops on the count: all three 2-byte blocks arrive and the run stays
// active. Only the peer closing ends it, and that reports the connection-closed text.
TEST_F(TcpReaderTest, ContinueDeliversEveryBlockAcrossCyclesUntilThePeerCloses) {
    owner.stopCode = STOP_R_CONTINUE;
    printerSends("AABBCC");
    start(2, 2);
    ASSERT_TRUE(platform::dispatcher().waitFor(5000, [this] { return events == 3; }));
    EXPECT_FALSE(platform::dispatcher().waitFor(100, [this] { return owner.stopped; }));

    printerCloses();
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(owner.error, clsTCPRd::kConnectionClosedText);
}

TEST_F(TcpReaderTest, APeerThatClosesEndsTheRunOnceWithItsTextWhateverTheStopCode) {
    for (const int32_t code : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(code);
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        ::close(fds[1]);
        // Each pass starts from a fresh owner and event count, so one stop code's log cannot leak
        // into the next.
        owner = RecordingOwner{};
        owner.stopCode = code;
        events = 0;
        owner.readCount = 10;
        ASSERT_TRUE(reader.StartRead(10, 10, fds[0], &owner));

        ASSERT_TRUE(waitStopped());
        // Time for a reader that kept receiving to show itself.
        platform::dispatcher().waitFor(100, nullptr);

        EXPECT_EQ(events, 0);
        EXPECT_EQ(owner.log, (std::vector<std::string>{
                                 std::string("error:") + clsTCPRd::kConnectionClosedText, "stopped"}));
        ::close(fds[0]);
    }
}

// If the first run's one received byte were carried over, the second run would ask for a single
// byte and deliver "X" alone rather than "XY".
TEST_F(TcpReaderTest, EveryRunCountsFromZero) {
    // A forced stop leaves the first run short of its count; the next run still asks for its
    // whole block.
    owner.stopCode = STOP_R_FORCE;
    printerSends("A");
    start(4, 10);
    ASSERT_TRUE(waitStopped());

    owner.stopCode = STOP_R_NUM;
    printerSends("XY");
    start(2, 10);
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(owner.log.back(), "event:XY");
}

// No data is ever sent, so the receive of four bytes blocks until CloseTCPRdThread ends it. The
// log must be empty at close and must stay unchanged after it.
TEST_F(TcpReaderTest, CloseWakesABlockedReceiveAndNothingReachesThePortAfterwards) {
    start(4, 4);
    platform::dispatcher().waitFor(50, nullptr); // the receive is under way and blocks

    EXPECT_TRUE(reader.CloseTCPRdThread());
    const auto logAtClose = owner.log;
    platform::dispatcher().waitFor(100, nullptr);

    EXPECT_TRUE(logAtClose.empty());
    EXPECT_EQ(owner.log, logAtClose);
}
