/*
 * Tests WaitFileTimeOk. It must run posted dispatcher work, including work another thread posts
 * while the wait is running, and it must never return before its full time, even when each
 * dispatcher wait ends early. When posted work throws, it must return false with a console line.
 * The second test swaps in ShortWaits through the global platform::setDispatcher and puts the
 * fixture's dispatcher back after each case.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/runtime_error.h"
#include "script/timed_wait.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_status_list.h"

using testsupport::CapturedConsole;
using testsupport::FakeClock;
using testsupport::FakeTime;

TEST(WaitFileTimeOk, ServesPostedWorkAndLastsItsWholeTime) {
    FakeTime time;
    const int64_t start = time.clock.nowMs();
    std::promise<void> firstRan;
    std::atomic<int64_t> firstAt{0}, fromThreadAt{0};

    // Work posted before the wait, and work that another thread posts once the wait is running.
    time.dispatcher->post([&] {
        firstAt = time.clock.nowMs();
        firstRan.set_value();
    });
    std::thread poster([&] {
        // The second post is made only after the first posted work has run, so it lands while
        // WaitFileTimeOk is already waiting.
        firstRan.get_future().wait();
        time.dispatcher->post([&] { fromThreadAt = time.clock.nowMs(); });
    });

    EXPECT_TRUE(WaitFileTimeOk(1, 4000));
    poster.join();
    EXPECT_GE(time.clock.nowMs() - start, 4000);
    EXPECT_GE(firstAt.load(), start);
    EXPECT_GE(fromThreadAt.load(), start) << "work posted during the wait did not run";
    EXPECT_LT(fromThreadAt.load(), start + 4000);
}

namespace {

// A dispatcher whose waits come back after a slice of the time asked for, as a nested wait or a
// window event may make them do.
class ShortWaits : public platform::Dispatcher {
public:
    explicit ShortWaits(FakeClock& clock) : clock_(clock) {}
    void post(std::function<void()>) override {}
    void pump() override {}
    // Ignores both the timeout and the predicate, moves the fake clock 700 ms and reports the wait
    // as unsatisfied, so the caller has to keep track of the remaining time itself.
    bool waitFor(int64_t, const std::function<bool()>&) override {
        ++waits;
        clock_.advance(700);
        return false;
    }
    std::unique_ptr<platform::ReadinessWatch> whenReady(int, short, std::function<void()>) override {
        return std::make_unique<platform::ReadinessWatch>();
    }
    int waits = 0;

private:
    FakeClock& clock_;
};

} // namespace

TEST(WaitFileTimeOk, NeverEndsBeforeItsTimeEvenWhenWaitsComeBackEarly) {
    struct Case {
        int ms;
        int waits;
    };
    // At 700 ms per wait, 4000 ms needs 6 waits because 5 reach only 3500 ms. 700 ms and 1 ms need
    // one wait each, and 0 and -5 need none.
    for (const Case c : {Case{4000, 6}, Case{700, 1}, Case{1, 1}, Case{0, 0}, Case{-5, 0}}) {
        FakeTime time;
        ShortWaits shortWaits(time.clock);
        platform::setDispatcher(&shortWaits);
        const int64_t start = time.clock.nowMs();
        EXPECT_TRUE(WaitFileTimeOk(3, c.ms));
        EXPECT_GE(time.clock.nowMs() - start, c.ms);
        EXPECT_EQ(shortWaits.waits, c.waits) << c.ms;
        // Puts the fixture's dispatcher back before shortWaits is destroyed at the end of the
        // iteration, so the global never points at a dead object.
        platform::setDispatcher(time.dispatcher);
    }
}

TEST(WaitFileTimeOk, ErrorEscapingPostedWorkEndsTheWaitWithAConsoleLine) {
    FakeTime time;
    CapturedConsole console;
    time.dispatcher->post([] { throw platform::RuntimeError(platform::kOverflow); });
    EXPECT_FALSE(WaitFileTimeOk(1, 1000));
    EXPECT_TRUE(console.contains("Interanl Wait File Time Ok  6: Overflow"));
}
