#pragma once
#include <cstdint>
#include <optional>

namespace platform {

// The time-outs of a communications device (COMMTIMEOUTS), in milliseconds.
struct CommTimeouts {
    static constexpr uint32_t kMaxDword = 0xFFFFFFFFu;

    uint32_t ReadIntervalTimeout = 0;
    uint32_t ReadTotalTimeoutMultiplier = 0;
    uint32_t ReadTotalTimeoutConstant = 0;
    uint32_t WriteTotalTimeoutMultiplier = 0;
    uint32_t WriteTotalTimeoutConstant = 0;

    bool operator==(const CommTimeouts&) const = default;
};

// When a read of n bytes ends. It always ends once n bytes are in; besides:
struct ReadRule {
    bool returnAtOnce = false;            // with what is there when it starts, nothing waited for
    bool endsOnAnyByte = false;           // as soon as at least one byte is in
    std::optional<int64_t> totalMs;       // with what came, this long after it started
    std::optional<int64_t> intervalMs;    // with what came, when no byte followed the last for this long
};

// The read rule the time-outs give for a read of n bytes:
// - interval all bits set, both totals 0: return at once with what is there;
// - interval and multiplier all bits set, a constant between: return with what is there, or with
//   the first byte to come within the constant;
// - otherwise a total of multiplier * n + constant when either is set, and the interval between
//   bytes when it is neither 0 nor all bits set.
ReadRule readRuleFor(const CommTimeouts& timeouts, uint32_t n);

// How long a write of n bytes may take: multiplier * n + constant, none when both are 0.
std::optional<int64_t> writeTimeoutMs(const CommTimeouts& timeouts, uint64_t n);

} // namespace platform
