/*
 * Turns the time-out fields into limits for one read or write. readRuleFor tests the two special
 * read patterns first and only then builds the total and interval limits; every total goes through
 * totalTime.
 */
#include "platform/comm_timeouts.h"

#include <limits>

namespace platform {

namespace {
// multiplier * n + constant, held at the largest value instead of overflowing.
int64_t totalTime(uint32_t multiplier, uint64_t n, uint32_t constant) {
    constexpr int64_t kLongest = std::numeric_limits<int64_t>::max();
    // When multiplier * n + constant would pass the int64 maximum, the maximum is returned
    // instead. Example: multiplier 10, n 3, constant 50 gives 80.
    if (multiplier != 0 && n > static_cast<uint64_t>(kLongest - constant) / multiplier)
        return kLongest;
    return static_cast<int64_t>(multiplier * n) + constant;
}
} // namespace

ReadRule readRuleFor(const CommTimeouts& t, uint32_t n) {
    constexpr uint32_t kAll = CommTimeouts::kMaxDword;
    ReadRule rule;
    if (t.ReadIntervalTimeout == kAll && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0) {
        rule.returnAtOnce = true;
        return rule;
    }
    // A constant of 0 or all bits set leaves this pattern and falls through to the general rule
    // below.
    if (t.ReadIntervalTimeout == kAll && t.ReadTotalTimeoutMultiplier == kAll &&
        t.ReadTotalTimeoutConstant != 0 && t.ReadTotalTimeoutConstant != kAll) {
        rule.endsOnAnyByte = true;
        rule.totalMs = t.ReadTotalTimeoutConstant;
        return rule;
    }
    if (t.ReadTotalTimeoutMultiplier != 0 || t.ReadTotalTimeoutConstant != 0)
        rule.totalMs = totalTime(t.ReadTotalTimeoutMultiplier, n, t.ReadTotalTimeoutConstant);
    if (t.ReadIntervalTimeout != 0 && t.ReadIntervalTimeout != kAll)
        rule.intervalMs = t.ReadIntervalTimeout;
    return rule;
}

std::optional<int64_t> writeTimeoutMs(const CommTimeouts& t, uint64_t n) {
    if (t.WriteTotalTimeoutMultiplier == 0 && t.WriteTotalTimeoutConstant == 0)
        return std::nullopt;
    return totalTime(t.WriteTotalTimeoutMultiplier, n, t.WriteTotalTimeoutConstant);
}

} // namespace platform
