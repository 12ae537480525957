/*
 * Tests SimPrinter end to end. The SimLink fixture runs every behavior test over a pty, over TCP
 * with the simulator listening, and over TCP with the simulator connecting. Each test gets one
 * descriptor, fd_, that plays the port. The SimPrinterTcp and SimPrinterPty tests cover drops,
 * resets, reconnecting and stopping, which differ between link kinds.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/sim/sim_printer.h"
#include "tests/support/loopback.h"
#include "tests/support/pty_pair.h"

namespace {

using namespace std::chrono;
using testsupport::readFor;
using testsupport::writeAll;

const std::string kIdentity("\x1D\x49\x40\x27", 4);
// The reply is 17 bytes ending in a NUL, which the explicit length keeps.
const std::string kIdentityReply("_SIMULATOR TP-80\0", 17);
const std::string kForceStop("\x1D\x04\x01", 3);
const std::string kReset("\x1D\xFF", 2);

// Generous bounds: they only catch a hang, never measure speed.
constexpr int kWaitMs = 3000;

// For Pty, the printer serves the master side. For SimServer, the printer listens and the test
// connects. For SimClient, the test listens and the printer connects.
enum class LinkKind { Pty, SimServer, SimClient };

std::string linkName(const testing::TestParamInfo<LinkKind>& info) {
    switch (info.param) {
    case LinkKind::Pty:
        return "Pty";
    case LinkKind::SimServer:
        return "SimAsTcpServer";
    case LinkKind::SimClient:
        return "SimAsTcpClient";
    }
    // Reached only for a value outside the enum.
    return "";
}

// A simulated printer and the descriptor a port would use to talk to it.
class SimLink : public testing::TestWithParam<LinkKind> {
protected:
    void SetUp() override {
        switch (GetParam()) {
        case LinkKind::Pty:
            pty_ = std::make_unique<testsupport::PtyPair>();
            // servePty() makes the link current before it returns, so send() works at once.
            printer_.servePty(pty_->masterFd());
            fd_ = ::open(pty_->slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            break;
        case LinkKind::SimServer:
            fd_ = testsupport::connectLoopback(printer_.listenTcp());
            // Waiting for the count makes sure the printer has attached this connection before the
            // test uses it.
            ASSERT_TRUE(printer_.waitForConnections(1, kWaitMs));
            break;
        case LinkKind::SimClient:
            listener_ = std::make_unique<testsupport::LoopbackListener>();
            // connectTcp() returns only after the link is attached, so it is already current.
            ASSERT_TRUE(printer_.connectTcp(listener_->port()));
            fd_ = listener_->acceptOne(kWaitMs);
            break;
        }
        ASSERT_GE(fd_, 0);
    }

    void TearDown() override {
        // Stopping first means the printer's threads end through stop() and not through the peer
        // closing.
        printer_.stop();
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Writes `bytes` and waits until the printer has read them, so the next write is a read of
    // its own.
    void writeAndWait(const std::string& bytes) {
        // The total is computed before writing, so the wait targets exactly these bytes.
        const size_t total = printer_.received().size() + bytes.size();
        ASSERT_TRUE(writeAll(fd_, bytes));
        ASSERT_TRUE(printer_.waitForReceived(total, kWaitMs));
    }

    sim::SimPrinter printer_;
    std::unique_ptr<testsupport::PtyPair> pty_;
    std::unique_ptr<testsupport::LoopbackListener> listener_;
    int fd_ = -1;
};

TEST_P(SimLink, AnswersAnIdentityRule) {
    printer_.addRule(kIdentity, kIdentityReply);
    ASSERT_TRUE(writeAll(fd_, kIdentity));
    EXPECT_EQ(readFor(fd_, kWaitMs, 17), kIdentityReply);
}

TEST_P(SimLink, AnswersInChunksWithGapsBetweenThem) {
    constexpr int kGapMs = 150;
    printer_.addRule(kIdentity, kIdentityReply, {5, 5, 7}, kGapMs);
    ASSERT_TRUE(writeAll(fd_, kIdentity));

    const std::string first = readFor(fd_, kWaitMs, 1);
    const auto firstAt = steady_clock::now();
    const std::string rest = readFor(fd_, kWaitMs, 12);
    EXPECT_EQ(first, kIdentityReply.substr(0, 5)); // the second chunk is still held back
    EXPECT_EQ(first + rest, kIdentityReply);
    // Two gaps separate the three chunks, so the rest arrives about 300 ms after the first,
    // allowing 50 ms of slack.
    EXPECT_GE(steady_clock::now() - firstAt, milliseconds(2 * kGapMs - 50));
}

TEST_P(SimLink, AnswersEveryRuleInPiecesOnceAskedTo) {
    constexpr int kGapMs = 150;
    printer_.addRule(kIdentity, kIdentityReply);
    // This is set after the rule was added, since pieces are applied when a rule matches, not when
    // it is added.
    printer_.setReplyPieces(6, kGapMs);
    ASSERT_TRUE(writeAll(fd_, kIdentity));

    const std::string first = readFor(fd_, kWaitMs, 1);
    const std::string rest = readFor(fd_, kWaitMs, 11);
    EXPECT_EQ(first, kIdentityReply.substr(0, 6)); // 6, 6 and the last 5 bytes
    EXPECT_EQ(first + rest, kIdentityReply);
}

TEST_P(SimLink, MatchesARequestSplitOverTwoWrites) {
    printer_.addRule(kIdentity, kIdentityReply);
    writeAndWait(kIdentity.substr(0, 2));
    // Two bytes complete nothing, and they stay pending for the next read.
    EXPECT_EQ(readFor(fd_, 100), "");
    writeAndWait(kIdentity.substr(2));
    EXPECT_EQ(readFor(fd_, kWaitMs, 17), kIdentityReply);
}

TEST_P(SimLink, LogKeepsEveryReadWithItsBoundariesAndTime) {
    const int64_t before = sim::steadyMs();
    writeAndWait("AB");
    writeAndWait("CDE");
    // A NUL inside a read is logged like any other byte.
    writeAndWait(std::string("\0F", 2));

    const std::vector<sim::WriteRecord> writes = printer_.writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].bytes, "AB");
    EXPECT_EQ(writes[1].bytes, "CDE");
    EXPECT_EQ(writes[2].bytes, std::string("\0F", 2));
    EXPECT_GE(writes[0].atMs, before);
    EXPECT_LE(writes[0].atMs, writes[1].atMs);
    EXPECT_LE(writes[1].atMs, writes[2].atMs);
    EXPECT_LE(writes[2].atMs, sim::steadyMs());
    EXPECT_EQ(printer_.received(), std::string("ABCDE\0F", 7));
}

TEST_P(SimLink, ForceStopIsAnsweredWithItsReplyUnlessSilent) {
    ASSERT_TRUE(writeAll(fd_, kForceStop));
    EXPECT_EQ(readFor(fd_, kWaitMs, 1), "\x06");

    printer_.setForceStopReply("\x15\x15");
    ASSERT_TRUE(writeAll(fd_, kForceStop));
    EXPECT_EQ(readFor(fd_, kWaitMs, 2), "\x15\x15");

    printer_.addRule(kIdentity, kIdentityReply);
    printer_.setSilent(true);
    // A single read carries both requests, and both are used up without an answer.
    writeAndWait(kForceStop + kIdentity);
    EXPECT_EQ(readFor(fd_, 200), "");

    // What came while silent is not answered later.
    printer_.setSilent(false);
    ASSERT_TRUE(writeAll(fd_, kIdentity));
    EXPECT_EQ(readFor(fd_, kWaitMs, 17), kIdentityReply);
    // Only one reply arrives, so nothing received while silent follows.
    EXPECT_EQ(readFor(fd_, 100), "");
}

TEST_P(SimLink, SendsUnsolicitedBytes) {
    ASSERT_TRUE(printer_.send("status"));
    EXPECT_EQ(readFor(fd_, kWaitMs, 6), "status");
}

TEST_P(SimLink, StopReturnsPromptlyWhileLinkedAndAnswering) {
    // The first one-byte chunk goes out, and then the 60 s gap holds back the rest.
    printer_.addRule(kIdentity, kIdentityReply, {1}, 60000); // the second chunk never comes
    ASSERT_TRUE(writeAll(fd_, kIdentity));
    ASSERT_EQ(readFor(fd_, kWaitMs, 1), "_");

    const auto start = steady_clock::now();
    printer_.stop();
    // stop() must cut the pending gap short instead of waiting it out.
    EXPECT_LT(steady_clock::now() - start, seconds(2));
    // The served link has ended and is no longer current.
    EXPECT_FALSE(printer_.send("late"));
}

INSTANTIATE_TEST_SUITE_P(Links, SimLink, testing::Values(LinkKind::Pty, LinkKind::SimServer, LinkKind::SimClient),
                         linkName);

// A TCP link is dropped by a reset, after the answers to what came before it.
TEST(SimPrinterTcp, ServerDropsOnResetAndAcceptsAgain) {
    sim::SimPrinter printer;
    printer.addRule(kIdentity, kIdentityReply);
    const uint16_t port = printer.listenTcp();
    ASSERT_NE(port, 0);

    const int first = testsupport::connectLoopback(port);
    ASSERT_GE(first, 0);
    // The request and the reset arrive in one write, so the reply is queued before the drop.
    ASSERT_TRUE(writeAll(first, kIdentity + kReset));
    std::string before;
    EXPECT_TRUE(testsupport::waitForPeerClose(first, kWaitMs, &before));
    EXPECT_EQ(before, kIdentityReply);
    ::close(first);
    // Only the reset counts, not the test closing its own end.
    EXPECT_EQ(printer.drops(), 1);

    const int second = testsupport::connectLoopback(port);
    ASSERT_GE(second, 0);
    // The server accepts again after the drop.
    EXPECT_TRUE(printer.waitForConnections(2, kWaitMs));
    ASSERT_TRUE(writeAll(second, kIdentity));
    EXPECT_EQ(readFor(second, kWaitMs, 17), kIdentityReply);

    // dropLink() also counts as a drop.
    printer.dropLink();
    EXPECT_TRUE(testsupport::waitForPeerClose(second, kWaitMs));
    ::close(second);
    EXPECT_EQ(printer.drops(), 2);

    const int third = testsupport::connectLoopback(port);
    // A third connection shows that the server also accepts again after dropLink().
    EXPECT_TRUE(printer.waitForConnections(3, kWaitMs));
    ::close(third);
}

TEST(SimPrinterTcp, ServerAcceptsAgainWhenThePeerCloses) {
    sim::SimPrinter printer;
    const uint16_t port = printer.listenTcp();
    ::close(testsupport::connectLoopback(port));
    const int again = testsupport::connectLoopback(port);
    EXPECT_TRUE(printer.waitForConnections(2, kWaitMs));
    ASSERT_TRUE(writeAll(again, kForceStop));
    // The default force-stop reply.
    EXPECT_EQ(readFor(again, kWaitMs, 1), "\x06");
    ::close(again);
}

TEST(SimPrinterTcp, ClientClosesOnResetAndReconnectsOnlyWhenAsked) {
    for (const bool reconnect : {false, true}) {
        SCOPED_TRACE(reconnect ? "reconnect" : "no reconnect");
        sim::SimPrinter printer;
        printer.setReconnect(reconnect);
        testsupport::LoopbackListener listener;
        ASSERT_TRUE(printer.connectTcp(listener.port()));
        const int first = listener.acceptOne(kWaitMs);
        ASSERT_GE(first, 0);

        ASSERT_TRUE(writeAll(first, kReset));
        EXPECT_TRUE(testsupport::waitForPeerClose(first, kWaitMs));
        ::close(first);

        // Without reconnect, a short wait is enough to show that no second connection comes.
        const int second = listener.acceptOne(reconnect ? kWaitMs : 200);
        EXPECT_EQ(second >= 0, reconnect);
        // A zero wait just checks the count.
        EXPECT_EQ(printer.waitForConnections(2, reconnect ? kWaitMs : 0), reconnect);
        if (second >= 0)
            ::close(second);
    }
}

TEST(SimPrinterTcp, ClientGivesUpWhenNothingListens) {
    sim::SimPrinter printer;
    const auto start = steady_clock::now();
    // Nothing listens on this port, so every attempt is refused.
    EXPECT_FALSE(printer.connectTcp(testsupport::freeLoopbackPort(), 200));
    EXPECT_GE(steady_clock::now() - start, milliseconds(150)); // it kept retrying
    // attach() never ran, so no connection was counted.
    EXPECT_EQ(printer.connections(), 0);
}

TEST(SimPrinterTcp, NothingStartsAfterStop) {
    sim::SimPrinter printer;
    printer.stop();
    // Nothing starts after stop.
    EXPECT_EQ(printer.listenTcp(), 0);
    testsupport::LoopbackListener listener;
    // Returns at once because stopped_ is set.
    EXPECT_FALSE(printer.connectTcp(listener.port()));
    // A second stop() must be harmless.
    printer.stop();
}

// On a pty nothing can be dropped: the reset is counted and the printer keeps answering.
TEST(SimPrinterPty, ResetIsCountedAndTheLinkStays) {
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    printer.addRule(kIdentity, kIdentityReply);
    printer.servePty(pty.masterFd());
    const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);

    ASSERT_TRUE(writeAll(fd, kReset));
    ASSERT_TRUE(printer.waitForReceived(2, kWaitMs));
    printer.dropLink();
    // The reset and the dropLink() call are both counted.
    EXPECT_EQ(printer.drops(), 2);
    ASSERT_TRUE(writeAll(fd, kIdentity));
    // The pty link is still served.
    EXPECT_EQ(readFor(fd, kWaitMs, 17), kIdentityReply);
    ::close(fd);
}

// A port may close its device and open it again; the printer serves it again.
TEST(SimPrinterPty, ServesThePortSideAgainAfterItWasClosed) {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    termios raw{};
    // Raw mode makes the line discipline pass bytes through unchanged.
    cfmakeraw(&raw);
    ASSERT_EQ(openpty(&master, &slave, name, &raw, nullptr), 0);
    ::close(slave); // nobody holds the port side now

    sim::SimPrinter printer;
    printer.addRule(kIdentity, kIdentityReply);
    printer.servePty(master);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::this_thread::sleep_for(milliseconds(100)); // the printer meets a closed port side
        const int fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(writeAll(fd, kIdentity));
        EXPECT_EQ(readFor(fd, kWaitMs, 17), kIdentityReply);
        ::close(fd);
    }
    // The printer is stopped before the master is closed, because the caller owns the master while
    // the printer still polls it.
    printer.stop();
    ::close(master);
}

} // namespace
