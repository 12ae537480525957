/*
 * Polls `done` every 20 ms against a steady-clock deadline. `done` is checked before the deadline,
 * so ms of 0 still checks once, and a true result at the last look counts.
 */
#include "tests/support/within.h"

#include <chrono>
#include <thread>

namespace testsupport {

bool within(int ms, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace testsupport
