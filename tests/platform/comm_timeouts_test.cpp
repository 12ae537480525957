#include <gtest/gtest.h>

#include <limits>

#include "platform/comm_timeouts.h"

using platform::CommTimeouts;
using platform::ReadRule;

namespace {
constexpr uint32_t kAll = CommTimeouts::kMaxDword;
}

TEST(CommTimeouts, ReadRules) {
    struct Case {
        CommTimeouts timeouts;
        uint32_t n;
        ReadRule rule;
    };
    const Case cases[] = {
        // What the serial and parallel ports open with, and the adaptor form.
        {{kAll, 1, 3000, 100, 3000}, 4, {false, false, 3004, std::nullopt}},
        {{kAll, 0, 10, 100, 3000}, 4, {false, false, 10, std::nullopt}},
        // Return at once with what is there.
        {{kAll, 0, 0, 0, 0}, 4, {true, false, std::nullopt, std::nullopt}},
        // Return with what is there, or the first byte within the constant.
        {{kAll, kAll, 200, 0, 0}, 4, {false, true, 200, std::nullopt}},
        // An interval between bytes, with and without totals.
        {{50, 0, 0, 0, 0}, 4, {false, false, std::nullopt, 50}},
        {{50, 2, 100, 0, 0}, 4, {false, false, 108, 50}},
        // Nothing set: wait for all n bytes.
        {{0, 0, 0, 0, 0}, 4, {false, false, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        const ReadRule rule = platform::readRuleFor(c.timeouts, c.n);
        EXPECT_EQ(rule.returnAtOnce, c.rule.returnAtOnce) << c.timeouts.ReadIntervalTimeout;
        EXPECT_EQ(rule.endsOnAnyByte, c.rule.endsOnAnyByte) << c.timeouts.ReadIntervalTimeout;
        EXPECT_EQ(rule.totalMs, c.rule.totalMs) << c.timeouts.ReadIntervalTimeout;
        EXPECT_EQ(rule.intervalMs, c.rule.intervalMs) << c.timeouts.ReadIntervalTimeout;
    }
}

TEST(CommTimeouts, WriteTimeOutGrowsWithTheBytesAndNeverOverflows) {
    const CommTimeouts opened{kAll, 1, 3000, 100, 3000};
    EXPECT_EQ(platform::writeTimeoutMs(opened, 3000), 303000);
    EXPECT_EQ(platform::writeTimeoutMs(CommTimeouts{}, 3000), std::nullopt);
    const CommTimeouts huge{0, 0, 0, kAll, kAll};
    EXPECT_EQ(platform::writeTimeoutMs(huge, std::numeric_limits<uint64_t>::max()),
              std::numeric_limits<int64_t>::max());
}
