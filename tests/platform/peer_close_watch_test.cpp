/*
 * Checks PeerCloseWatch on a real loopback TCP connection. wait returns PeerClosed when the other
 * end closes or resets, Woken when wake is called for the same spell number, and Failed for a
 * socket that is not open. Wakes are matched to spells: one sent before its wait still ends that
 * wait once, while one that arrives after its wait has ended leaves later spells alone. Incoming
 * bytes neither end the wait nor are consumed by it.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/peer_close_watch.h"
#include "tests/support/loopback.h"
#include "tests/support/within.h"

namespace {

using Outcome = platform::PeerCloseWatch::Outcome;
using namespace std::chrono_literals;

// Both ends of a loopback connection: `watched` is ours, `peer` the printer's.
class WatchedLink : public ::testing::Test {
protected:
    void SetUp() override {
        watched = testsupport::connectLoopback(listener.port());
        ASSERT_GE(watched, 0);
        // Waits up to three seconds to accept the connection just made; a failure stops the test
        // before any watch starts.
        peer = listener.acceptOne(3000);
        ASSERT_GE(peer, 0);
    }
    void TearDown() override {
        // Tests that close peer themselves set it to -1, so it is not closed a second time here.
        if (peer >= 0)
            ::close(peer);
        if (watched >= 0)
            ::close(watched);
    }

    std::future<Outcome> watchInBackground(uint64_t spell) {
        // A future from std::async waits for its task in its destructor, so each test must end the
        // wait it starts or the test would block on return.
        return std::async(std::launch::async, [this, spell] { return watch.wait(watched, spell); });
    }

    testsupport::LoopbackListener listener;
    platform::PeerCloseWatch watch;
    int watched = -1;
    int peer = -1;
};

TEST_F(WatchedLink, BytesThatArriveLeaveTheWaitAloneAndStayForTheNextReceive) {
    auto outcome = watchInBackground(1);
    ASSERT_TRUE(testsupport::writeAll(peer, "xy"));
    EXPECT_EQ(outcome.wait_for(300ms), std::future_status::timeout) << "the bytes ended the watch";

    ::close(peer);
    peer = -1;
    ASSERT_EQ(outcome.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(outcome.get(), Outcome::PeerClosed);
    // Data sent before the close can still be read after it, which shows the watch left both bytes
    // in the socket.
    EXPECT_EQ(testsupport::readFor(watched, 1000, 2), "xy");
}

TEST_F(WatchedLink, AResetEndsTheWait) {
    auto outcome = watchInBackground(1);
    const linger abort{1, 0}; // closing now sends a reset instead of an orderly close
    ASSERT_EQ(::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
    ::close(peer);
    peer = -1;
    ASSERT_EQ(outcome.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(outcome.get(), Outcome::PeerClosed);
}

TEST_F(WatchedLink, AWakeEndsTheWaitOnceEvenWhenItCameBeforeTheWaitBegan) {
    watch.wake(1);
    EXPECT_EQ(watch.wait(watched, 1), Outcome::Woken) << "a wake that came first was lost";

    auto outcome = watchInBackground(2);
    EXPECT_EQ(outcome.wait_for(200ms), std::future_status::timeout) << "the first wake was not used up";
    watch.wake(2);
    ASSERT_EQ(outcome.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(outcome.get(), Outcome::Woken);
}

TEST_F(WatchedLink, WakesForTwoSpellsThatCameBeforeEitherWaitEndBothWaits) {
    watch.wake(1);
    watch.wake(2);
    EXPECT_EQ(watch.wait(watched, 1), Outcome::Woken);
    auto outcome = watchInBackground(2);
    // The spell numbers keep the two early wakes apart, so the first wait uses up only its own.
    ASSERT_EQ(outcome.wait_for(3s), std::future_status::ready) << "the first wait took the second wake";
    EXPECT_EQ(outcome.get(), Outcome::Woken);
}

TEST_F(WatchedLink, AWakeThatCameAfterItsWaitHadEndedLeavesTheNextSpellsWaitAlone) {
    watch.wake(1);
    EXPECT_EQ(watch.wait(watched, 1), Outcome::Woken);
    watch.wake(1); // late: the wait of spell 1 is over

    auto outcome = watchInBackground(2);
    EXPECT_EQ(outcome.wait_for(200ms), std::future_status::timeout) << "a late wake ended a later wait";
    ::close(peer);
    peer = -1;
    ASSERT_EQ(outcome.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(outcome.get(), Outcome::PeerClosed);
}

TEST(PeerCloseWatch, ASocketThatIsNotOpenCannotBeWatched) {
    platform::PeerCloseWatch watch;
    EXPECT_EQ(watch.wait(platform::kInvalidSocket, 1), Outcome::Failed);
}

} // namespace
