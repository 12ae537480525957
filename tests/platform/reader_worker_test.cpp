/*
 * Checks ReaderWorker, which runs blocking steps on its own thread and hands their results to
 * callbacks on the main thread through the dispatcher. The tests show that results arrive in order
 * and only when the main thread pumps, and that empty answers post nothing. They also show that
 * stop or destruction wakes a blocked step through the callback given at construction, pumps while
 * waiting for it, and drops results not yet delivered.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/reader_worker.h"
#include "tests/support/fake_clock.h"

using platform::ReaderWorker;
using testsupport::FakeTime;

namespace {

// A blocking call that returns only when released: what a receive on a silent link does.
class Gate {
public:
    void open() {
        // Notified under the lock: a waiter may destroy the gate as soon as it sees it open.
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void waitOpen() {
        std::unique_lock lock(mutex_);
        // The predicate covers an open that came before the wait as well as spurious wakeups.
        changed_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Spins the test thread (not the dispatcher) until `condition` holds.
template <class Condition>
bool eventually(Condition condition) {
    // A real ten-second limit keeps a broken worker from hanging the test; the fake clock does not
    // govern this loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(ReaderWorker, StepsRunOnTheWorkerAndResultsReachTheMainThreadInOrder) {
    FakeTime time;
    const auto mainThread = std::this_thread::get_id();
    ReaderWorker worker(nullptr);
    std::vector<int> delivered;
    std::atomic<bool> stepsOffMain{true};
    bool deliveriesOnMain = true;

    for (int i = 1; i <= 3; ++i)
        worker.run(
            [&, i] {
                if (std::this_thread::get_id() == mainThread)
                    stepsOffMain = false;
                return i * 10;
            },
            [&](int result) {
                deliveriesOnMain = deliveriesOnMain && std::this_thread::get_id() == mainThread;
                delivered.push_back(result);
            });

    // Steps may already have finished, but their results sit in the main thread's queue until
    // something pumps it.
    EXPECT_TRUE(delivered.empty()) << "nothing is delivered before the main thread pumps";
    EXPECT_TRUE(platform::dispatcher().waitFor(5000, [&] { return delivered.size() == 3; }));
    EXPECT_EQ(delivered, (std::vector<int>{10, 20, 30}));
    EXPECT_TRUE(stepsOffMain);
    EXPECT_TRUE(deliveriesOnMain);
}

TEST(ReaderWorker, AStepWithoutAnAnswerHandsNothingToTheMainThread) {
    FakeTime time;
    // Counts what reaches the main thread's queue.
    class CountingQueue : public platform::QueueDispatcher {
    public:
        using QueueDispatcher::QueueDispatcher;
        void post(std::function<void()> work) override {
            ++posts;
            QueueDispatcher::post(std::move(work));
        }
        // Atomic because posts may come from the worker thread while the test thread reads the
        // count.
        std::atomic<int> posts{0};
    } queue(time.clock);
    // Installs the counting queue as the dispatcher. The block below destroys the worker before
    // the fake dispatcher is put back, and queue outlives both.
    platform::setDispatcher(&queue);
    {
        ReaderWorker worker(nullptr);
        std::vector<int> delivered;
        // Traced: steps 1 to 4 answer only for odd numbers, so 1 and 3 are delivered and 2 and 4
        // post nothing; with run's 5 that makes three posts.
        for (int i = 1; i <= 4; ++i)
            worker.runForAnswer([i] { return i % 2 == 1 ? std::optional<int>(i) : std::nullopt; },
                                [&](int value) { delivered.push_back(value); });
        worker.run([] { return 5; }, [&](int value) { delivered.push_back(value); });

        EXPECT_TRUE(queue.waitFor(5000, [&] { return delivered.size() == 3; }));
        EXPECT_EQ(delivered, (std::vector<int>{1, 3, 5}));
        EXPECT_EQ(queue.posts, 3) << "an empty answer woke the main thread";
    }
    platform::setDispatcher(time.dispatcher);
}

TEST(ReaderWorker, StopWakesABlockedStepJoinsAndDropsItsResult) {
    FakeTime time;
    Gate gate;
    int wakes = 0;
    ReaderWorker worker([&] {
        ++wakes;
        gate.open();
    });
    std::atomic<bool> blocked{false};
    bool delivered = false;
    worker.run(
        [&] {
            blocked = true;
            gate.waitOpen();
            return 1;
        },
        [&](int) { delivered = true; });
    ASSERT_TRUE(eventually([&] { return blocked.load(); }));

    // stop calls the wake callback, which opens the gate so the step can return and the thread can
    // be joined.
    worker.stop();

    EXPECT_FALSE(worker.running());
    EXPECT_GE(wakes, 1);
    // Pumping after the stop flushes anything the step queued, so the check below shows whether
    // that result was dropped.
    platform::dispatcher().pump();
    EXPECT_FALSE(delivered) << "a result that arrives after the stop must not reach the owner";
}

TEST(ReaderWorker, AResultAlreadyQueuedNeverReachesADestroyedOwner) {
    FakeTime time;
    Gate gate;
    auto worker = std::make_unique<ReaderWorker>([&] { gate.open(); });
    bool firstDelivered = false;
    std::atomic<bool> secondStarted{false};
    worker->run([] { return 1; }, [&](int) { firstDelivered = true; });
    // Steps run one after another, so once the second has begun the first's result is queued.
    worker->run(
        [&] {
            secondStarted = true;
            gate.waitOpen();
            return 2;
        },
        [](int) {});
    ASSERT_TRUE(eventually([&] { return secondStarted.load(); }));

    // Destruction wakes the second step through the gate and must also discard the first result
    // still waiting in the queue.
    worker.reset();
    platform::dispatcher().pump();

    EXPECT_FALSE(firstDelivered);
}

TEST(ReaderWorker, StopPumpsSoAStepWaitingForMainThreadWorkCanFinish) {
    FakeTime time;
    ReaderWorker worker(nullptr); // nothing to wake: only the pumping lets the step return
    std::atomic<bool> posted{false};
    bool mainWorkRan = false;
    worker.run(
        [&] {
            Gate answered;
            platform::dispatcher().post([&] {
                mainWorkRan = true;
                answered.open();
            });
            posted = true;
            answered.waitOpen();
            return 0;
        },
        [](int) {});
    ASSERT_TRUE(eventually([&] { return posted.load(); }));

    // The step waits for main-thread work it posted itself, so stop would deadlock if it only
    // joined; it must pump the dispatcher while it waits.
    worker.stop();

    EXPECT_TRUE(mainWorkRan);
    EXPECT_FALSE(worker.running());
}

TEST(ReaderWorker, WakeIsRepeatedUntilTheBlockedStepReturns) {
    FakeTime time;
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    ReaderWorker worker([&] {
        {
            std::lock_guard lock(mutex);
            ++wakes;
        }
        woken.notify_all();
    });
    std::atomic<bool> blocked{false};
    // A step that misses the first wakes, as one that blocks just after a cancel would.
    worker.run(
        [&] {
            blocked = true;
            std::unique_lock lock(mutex);
            // Returns only after a third wake, so stop must keep calling the wake callback until
            // the step is done.
            woken.wait(lock, [&] { return wakes >= 3; });
            return 0;
        },
        [](int) {});
    ASSERT_TRUE(eventually([&] { return blocked.load(); }));

    worker.stop();

    EXPECT_GE(wakes, 3);
}

TEST(ReaderWorker, ScheduledWorkRunsLaterUnlessStoppedFirstAndAStoppedWorkerStartsAgain) {
    FakeTime time;
    ReaderWorker worker(nullptr);
    worker.start();
    int scheduledRuns = 0;

    worker.schedule([&] { ++scheduledRuns; });
    EXPECT_EQ(scheduledRuns, 0) << "scheduled work waits for the caller to return to the loop";
    platform::dispatcher().pump();
    EXPECT_EQ(scheduledRuns, 1);

    worker.schedule([&] { ++scheduledRuns; });
    // Stopping before the scheduled work ran cancels it, so the next pump leaves the count at 1.
    worker.stop();
    platform::dispatcher().pump();
    EXPECT_EQ(scheduledRuns, 1);

    int result = 0;
    // Calling run on a stopped worker starts it again.
    worker.run([] { return 7; }, [&](int r) { result = r; });
    EXPECT_TRUE(worker.running());
    EXPECT_TRUE(platform::dispatcher().waitFor(5000, [&] { return result == 7; }));
}

TEST(ReaderWorker, AnOwnerMayReleaseItsWorkerFromInsideADelivery) {
    FakeTime time;
    auto worker = std::make_unique<ReaderWorker>(nullptr);
    bool released = false;
    worker->run([] { return 1; },
                [&](int) {
                    worker.reset(); // a close in the block's event handler
                    released = true;
                });
    // Reaching released shows that destroying the worker from inside its own delivery returns
    // normally.
    EXPECT_TRUE(platform::dispatcher().waitFor(5000, [&] { return released; }));
    EXPECT_EQ(worker, nullptr);
}
