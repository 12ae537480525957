#pragma once

namespace platform {

// A bulk transfer on an endpoint that the device has halted (stalled) fails, and so does every
// later one until the host clears the halt. This runs `attempt`; when `halted` says its outcome
// was a halt, it clears the halt with `clearHalt` and, when that worked, runs `attempt` once more.
// The outcome of the last attempt is returned.
template <class Attempt, class Halted, class ClearHalt>
auto retryOnceAfterHalt(Attempt attempt, Halted halted, ClearHalt clearHalt) {
    auto outcome = attempt();
    if (halted(outcome) && clearHalt())
        outcome = attempt();
    return outcome;
}

} // namespace platform
