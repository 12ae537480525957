#pragma once
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"
#include "platform/dispatcher.h"

// Time for the fuzz targets whose work all runs on the main thread: a wait that finds nothing to
// do jumps to its deadline at once, so the pauses and time-outs of a run cost no real time.
class InstantClock : public platform::Clock {
public:
    int64_t nowMs() const override { return now_; }
    bool waitUntil(std::unique_lock<std::mutex>&, std::condition_variable&,
                   int64_t deadlineMs) override {
        now_ = std::max(now_, deadlineMs);
        return true;
    }
    void advance(int64_t ms) { now_ += ms; }

private:
    int64_t now_ = 1'000'000;
};

// Installs an InstantClock and a queue dispatcher on it for the life of the object.
class InstantTime {
public:
    InstantTime() {
        platform::setClock(&clock);
        platform::setDispatcher(&dispatcher_);
    }
    ~InstantTime() {
        platform::setDispatcher(nullptr);
        platform::setClock(nullptr);
    }
    InstantTime(const InstantTime&) = delete;
    InstantTime& operator=(const InstantTime&) = delete;

    InstantClock clock;

private:
    platform::QueueDispatcher dispatcher_{clock};
};
