/*
 * Implements the steady clock on std::chrono::steady_clock and holds the process-wide pointer that
 * clock() returns and setClock() swaps.
 */
#include "platform/clock.h"

#include <chrono>

namespace platform {

int64_t SteadyClock::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool SteadyClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                            int64_t deadlineMs) {
    // A deadline already past skips the wait; the clock is read again after waking, so a notify
    // before the deadline returns false.
    const int64_t remaining = deadlineMs - nowMs();
    if (remaining > 0)
        cv.wait_for(lock, std::chrono::milliseconds(remaining));
    return nowMs() >= deadlineMs;
}

namespace {
SteadyClock steadyClock;
Clock* current = &steadyClock;
} // namespace

Clock& clock() { return *current; }

void setClock(Clock* replacement) { current = replacement ? replacement : &steadyClock; }

} // namespace platform
