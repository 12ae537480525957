/*
 * Fake time for tests: a wait that times out in real time jumps the clock to its deadline, and
 * FakeTime installs the clock and a dispatcher on it globally.
 */
#include "tests/support/fake_clock.h"

#include <chrono>

#include "platform/dispatcher.h"

namespace testsupport {

bool FakeClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          int64_t deadlineMs) {
    if (cv.wait_for(lock, std::chrono::microseconds(kRealSliceMicros)) == std::cv_status::timeout) {
        int64_t now = now_.load();
        // Never moves back: a deadline already passed, or a later time set by another thread, ends
        // the loop.
        while (now < deadlineMs && !now_.compare_exchange_weak(now, deadlineMs)) {
        }
    }
    return now_.load() >= deadlineMs;
}

FakeTime::FakeTime() : dispatcher(new platform::QueueDispatcher(clock)) {
    platform::setClock(&clock);
    platform::setDispatcher(dispatcher);
}

FakeTime::~FakeTime() {
    // Cleared before the delete, so no global points at a freed dispatcher.
    platform::setDispatcher(nullptr);
    platform::setClock(nullptr);
    delete dispatcher;
}

} // namespace testsupport
