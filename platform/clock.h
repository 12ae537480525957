#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// Monotonic milliseconds. Every deadline is a 64-bit value from nowMs(); the 32-bit tick view exists
// only for values the system shows or stores as a tick count.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() const = 0;

    // Sleeps on `cv` (with `lock` held by the caller) until it is notified or the clock reaches
    // `deadlineMs`. Returns true when the deadline has been reached.
    virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           int64_t deadlineMs) = 0;

    // The millisecond tick count as a signed 32-bit number, as the system shows it.
    int32_t tickCount() const { return static_cast<int32_t>(static_cast<uint32_t>(nowMs())); }
};

class SteadyClock : public Clock {
public:
    int64_t nowMs() const override;
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   int64_t deadlineMs) override;
};

// The clock every part of the programs reads. Tests install a fake with setClock().
Clock& clock();
void setClock(Clock* replacement); // nullptr restores the steady clock

} // namespace platform
