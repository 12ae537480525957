#pragma once
#include <atomic>

#include "platform/clock.h"
#include "platform/dispatcher.h"

namespace testsupport {

// A clock that moves only when told to, or when a wait sleeps on it: a wait that finds nothing
// to do gives other threads a moment of real time to post, then jumps to its deadline.
class FakeClock : public platform::Clock {
public:
    explicit FakeClock(int64_t startMs = 1'000'000) : now_(startMs) {}

    int64_t nowMs() const override { return now_.load(); }
    void advance(int64_t ms) { now_ += ms; }
    void set(int64_t ms) { now_ = ms; }

    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   int64_t deadlineMs) override;

    // Real time a wait gives other threads before the fake time jumps.
    static constexpr int kRealSliceMicros = 200;

private:
    std::atomic<int64_t> now_;
};

// Installs a FakeClock and a QueueDispatcher on it for the life of the object.
class FakeTime {
public:
    FakeTime();
    ~FakeTime();
    FakeClock clock;
    platform::QueueDispatcher* dispatcher;
};

} // namespace testsupport
