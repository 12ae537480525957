/*
 * Checks the dispatcher's waitFor and pump. Under a fake clock a wait moves simulated time forward
 * instead of sleeping. Work posted from another thread runs on the waiting thread, and a pump
 * drains only what was queued when it began.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/dispatcher.h"
#include "tests/support/fake_clock.h"

using testsupport::FakeTime;

TEST(Dispatcher, WaitUnderFakeClockTakesNoRealTimeAndNeverEndsEarly) {
    FakeTime time;
    const int64_t start = time.clock.nowMs();
    const auto realStart = std::chrono::steady_clock::now();

    EXPECT_FALSE(platform::dispatcher().waitFor(4000, nullptr));

    EXPECT_GE(time.clock.nowMs() - start, 4000);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(2));
}

TEST(Dispatcher, WorkPostedFromAnotherThreadRunsInsideAWait) {
    FakeTime time;
    const auto mainThread = std::this_thread::get_id();
    std::atomic<bool> ranOnMain{false};

    std::thread worker([&] {
        platform::dispatcher().post([&] { ranOnMain = std::this_thread::get_id() == mainThread; });
    });
    const bool done = platform::dispatcher().waitFor(4000, [&] { return ranOnMain.load(); });
    worker.join();

    EXPECT_TRUE(done);
    EXPECT_TRUE(ranOnMain);
}

TEST(Dispatcher, PumpRunsOnlyWhatWasQueuedWhenItBegan) {
    FakeTime time;
    int runs = 0;
    // The task posts itself again each time it runs, so a pump that drained until the queue was
    // empty would never return; one run per pump shows it stops at what was queued on entry.
    std::function<void()> again = [&] {
        ++runs;
        platform::dispatcher().post(again);
    };
    platform::dispatcher().post(again);
    platform::dispatcher().pump();
    EXPECT_EQ(runs, 1);
    platform::dispatcher().pump();
    EXPECT_EQ(runs, 2);
}

TEST(Dispatcher, ConditionThatChangesWithoutAPostIsSeenAgain) {
    std::atomic<bool> flag{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        flag = true;
    });
    // There is no FakeTime here, so this uses a real clock and dispatcher with nothing posted, and
    // waitFor must recheck the condition on its own rather than only after posted work.
    platform::SteadyClock steady;
    platform::QueueDispatcher real(steady);
    EXPECT_TRUE(real.waitFor(2000, [&] { return flag.load(); }));
    setter.join();
}
