/*
 * Tests the Qt-backed dispatcher, installed as the process-wide dispatcher for each test's
 * lifetime. The tests cover work posted from other threads, waits that must sleep, waits on a
 * descriptor, waits nested inside posted work, and pumps that must return. Sleeping is told apart
 * from spinning by comparing the thread's CPU clock with a steady wall clock over the same wait.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "platform/qt/qt_dispatcher.h"

namespace {

// Returns the CPU time used by the calling thread alone, in ms; over a wait, CPU far below wall
// time means the thread slept.
int64_t threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // For example, tv_sec 2 and tv_nsec 345'678'901 give 2000 + 345 = 2345 ms; the part below a
    // millisecond is dropped.
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
}

// steady_clock is monotonic, so the difference between two readings is never negative, even if the
// system clock is changed.
int64_t wallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class QtDispatcherTest : public ::testing::Test {
protected:
    // The dispatcher is installed for the fixture's lifetime and cleared in the destructor, so no
    // later code reaches a destroyed object through it.
    QtDispatcherTest() { platform::setDispatcher(&dispatcher); }
    ~QtDispatcherTest() override { platform::setDispatcher(nullptr); }

    platform::QtDispatcher dispatcher;
};

TEST_F(QtDispatcherTest, WorkPostedFromOtherThreadsRunsOnTheMainThreadInPostingOrder) {
    constexpr int kThreads = 4;
    constexpr int kPostsEach = 250;
    const auto mainThread = std::this_thread::get_id();
    // Each poster thread has its own list, filled only by posted work; the test relies on that
    // work running on the main thread, so the lists are not locked.
    std::vector<std::vector<int>> seen(kThreads);
    int offThread = 0;
    int listened = 0;
    dispatcher.setWorkListener([&] { ++listened; });

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPostsEach; ++i)
                dispatcher.post([&, t, i] {
                    if (std::this_thread::get_id() != mainThread)
                        ++offThread;
                    seen[static_cast<size_t>(t)].push_back(i);
                });
        });
    const auto total = [&] {
        size_t n = 0;
        for (const auto& s : seen)
            n += s.size();
        return n;
    };
    // The wait runs posted work on this thread until all 4 * 250 = 1000 items have run, or until
    // 10 s pass.
    EXPECT_TRUE(dispatcher.waitFor(10000, [&] { return total() == kThreads * kPostsEach; }));
    for (auto& poster : posters)
        poster.join();
    // After the posters are joined, a pump runs anything still queued before the results are
    // checked.
    dispatcher.pump();

    EXPECT_EQ(offThread, 0);
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<size_t>(kPostsEach));
        for (int i = 0; i < kPostsEach; ++i)
            EXPECT_EQ(s[static_cast<size_t>(i)], i);
    }
    EXPECT_GT(listened, 0);
    dispatcher.setWorkListener(nullptr);
}

TEST_F(QtDispatcherTest, WaitsSleepInsteadOfSpinning) {
    // A wait with no condition and one whose condition stays false: both take their whole time,
    // and a thread that spun through it would use about as much CPU time as wall time.
    const std::function<bool()> never = [] { return false; };
    // Two cases: a null pointer, which becomes an empty std::function (no condition), and a
    // condition that is never true.
    for (const std::function<bool()>* done : {static_cast<const std::function<bool()>*>(nullptr), &never}) {
        const int64_t wallStart = wallMs();
        const int64_t cpuStart = threadCpuMs();
        EXPECT_FALSE(dispatcher.waitFor(400, done ? *done : std::function<bool()>()));
        const int64_t wall = wallMs() - wallStart;
        const int64_t cpu = threadCpuMs() - cpuStart;
        EXPECT_GE(wall, 400);
        // A spinning wait would use about as much CPU as wall time; with a 400 ms wait the bound
        // allows under 200 ms of CPU.
        EXPECT_LT(cpu, wall / 2) << "the wait used " << cpu << " ms of CPU in " << wall << " ms";
    }
}

TEST_F(QtDispatcherTest, APostFromAnotherThreadEndsTheWaitAtOnce) {
    std::atomic<bool> flag{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        dispatcher.post([&] { flag = true; });
    });
    const int64_t start = wallMs();
    // The 20 s timeout is well above the 10 s bound checked next, so passing shows that the post
    // from the other thread woke the wait.
    EXPECT_TRUE(dispatcher.waitFor(20000, [&] { return flag.load(); }));
    EXPECT_LT(wallMs() - start, 10000);
    poster.join();
}

TEST_F(QtDispatcherTest, ADescriptorWaitEndsWhenItIsReadyAndStaysQuietWhileItIsNot) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const int64_t cpuStart = threadCpuMs();
    // Nothing has been written yet, so this 300 ms wait must time out and return false; under 150
    // ms of CPU shows it slept.
    EXPECT_FALSE(dispatcher.waitForDescriptor(ends[0], POLLIN, 300));
    EXPECT_LT(threadCpuMs() - cpuStart, 150) << "the wait spun";
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        (void)!::write(ends[1], "x", 1);
    });
    // Still ready while nested waits run inside it: a ready descriptor keeps none of them awake.
    bool nestedEnded = false;
    // This work runs inside the outer descriptor wait and waits 100 ms on a false condition;
    // nestedEnded is true only if that nested wait returned false, meaning it ended at its timeout
    // although the descriptor may already be ready.
    dispatcher.post([&] { nestedEnded = !dispatcher.waitFor(100, [] { return false; }); });
    EXPECT_TRUE(dispatcher.waitForDescriptor(ends[0], POLLIN, 20000));
    writer.join();
    EXPECT_TRUE(nestedEnded);
    ::close(ends[0]);
    ::close(ends[1]);
}

std::atomic<int> invalidSocketWarnings{0};

// Installed as the Qt message handler for one test; it counts messages whose text contains
// "Invalid socket".
void countInvalidSocketWarnings(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains("Invalid socket"))
        ++invalidSocketWarnings;
}

TEST_F(QtDispatcherTest, ADescriptorClosedByTheWorkOfItsWatchIsNotLookedAtAgain) {
    // The work that took the descriptor's readiness drops its watch, closes the descriptor and
    // then waits: the event loop that runs meanwhile must not look at the closed descriptor.
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    invalidSocketWarnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countInvalidSocketWarnings);
    std::unique_ptr<platform::ReadinessWatch> watch;
    bool waitedAfterClose = false;
    // The watch's work drops the watch that is running it, tells the dispatcher the descriptor is
    // closing, closes it, and then runs a nested 50 ms wait in which the event loop runs.
    watch = dispatcher.whenReady(ends[0], POLLIN, [&] {
        watch.reset();
        dispatcher.descriptorClosing(ends[0]);
        ::close(ends[0]);
        dispatcher.waitFor(50, nullptr);
        waitedAfterClose = true;
    });
    (void)!::write(ends[1], "x", 1);
    EXPECT_TRUE(dispatcher.waitFor(5000, [&] { return waitedAfterClose; }));
    // The previous handler is restored before the count is checked.
    qInstallMessageHandler(previous);
    ::close(ends[1]);
    EXPECT_EQ(invalidSocketWarnings, 0);
}

TEST_F(QtDispatcherTest, WaitsNestInsidePostedWork) {
    // Posted work that waits itself sees work posted meanwhile run inside its wait, and the
    // outer wait still ends when the outer work is done.
    std::vector<std::string> order;
    // The outer work posts the inner work and waits for it, so the inner work runs inside that
    // nested wait; the expected order is outer start, inner, outer end.
    dispatcher.post([&] {
        order.push_back("outer start");
        dispatcher.post([&] { order.push_back("inner"); });
        EXPECT_TRUE(dispatcher.waitFor(5000, [&] { return order.back() == "inner"; }));
        dispatcher.pump(); // a pump inside a wait inside posted work
        order.push_back("outer end");
    });
    EXPECT_TRUE(dispatcher.waitFor(5000, [&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"outer start", "inner", "outer end"}));
}

TEST_F(QtDispatcherTest, WorkThatPostsMoreWorkDoesNotHoldThePump) {
    int runs = 0;
    bool stop = false;
    // Each run posts itself again until stop is set, so the queue never empties; the pump
    // returning at all shows that it does not keep running work posted during it.
    std::function<void()> again = [&] {
        ++runs;
        if (!stop)
            dispatcher.post(again);
    };
    dispatcher.post(again);
    dispatcher.pump();
    EXPECT_GE(runs, 1);
    stop = true;
    // This lets the copy still queued run, see stop and post nothing more, while the locals it
    // refers to still exist.
    dispatcher.waitFor(50, nullptr);
}

} // namespace
