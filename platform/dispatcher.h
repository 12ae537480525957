#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <condition_variable>

#include "platform/clock.h"

namespace platform {

class ReadinessThread;

// A wait for a descriptor to become ready, kept by the one who asked for it: dropping it ends
// the wait, and its work does not run afterwards.
class ReadinessWatch {
public:
    virtual ~ReadinessWatch() = default;
};

// The main thread's work queue. Other threads hand results to the main thread with post(); the main
// thread runs them inside pump() or while it waits in waitFor().
class Dispatcher {
public:
    virtual ~Dispatcher() = default;

    // Queues `work` for the main thread. Safe from any thread.
    virtual void post(std::function<void()> work) = 0;

    // Yields: runs the work queued so far (and, in the window build, window events). Re-entrant.
    virtual void pump() = 0;

    // Yields until `done` answers true or `ms` milliseconds have passed, sleeping on the queue
    // between checks instead of spinning. Returns the last answer of `done` (true when it ended
    // the wait). A null `done` waits the whole time and returns false.
    virtual bool waitFor(int64_t ms, const std::function<bool()>& done) = 0;

    // Wakes a waiting main thread so that it checks its condition again. Safe from any thread.
    void wake() { post([] {}); }

    // As waitFor(), until the descriptor `fd` is ready for `events` (POLLIN, POLLOUT) or `ms`
    // milliseconds have passed; true when it is ready. A hang-up or an error counts as ready,
    // and ends the wait's sleep at once (whenReady).
    bool waitForDescriptor(int fd, short events, int64_t ms);

    // Runs `work` once on the main thread, as posted work, when the descriptor `fd` is ready for
    // `events` (POLLIN, POLLOUT; a hang-up or an error counts as ready), unless the watch it
    // returns has been dropped first. Call on the main thread, and keep the descriptor open while
    // the watch is kept.
    virtual std::unique_ptr<ReadinessWatch> whenReady(int fd, short events, std::function<void()> work) = 0;

    // Call on the main thread right before closing `fd`, once its watches have been dropped:
    // nothing looks at the descriptor any more, even while the work of its last watch still runs.
    virtual void descriptorClosing(int /*fd*/) {}
};

// Whether `fd` is ready for `events` now (a hang-up or an error counts as ready).
bool descriptorReady(int fd, short events);

// A plain queue on a Clock: used by the programs without windows and by the tests.
class QueueDispatcher : public Dispatcher {
public:
    explicit QueueDispatcher(Clock& clock);
    ~QueueDispatcher() override;

    void post(std::function<void()> work) override;
    void pump() override;
    bool waitFor(int64_t ms, const std::function<bool()>& done) override;
    // A thread of the queue's own waits for the descriptors.
    std::unique_ptr<ReadinessWatch> whenReady(int fd, short events, std::function<void()> work) override;

    // Longest sleep between two checks of a wait's condition, for conditions that change without
    // a post (a device thread finishing an operation).
    static constexpr int64_t kRecheckMs = 5;

private:
    bool runOne();

    Clock& clock_;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
    std::unique_ptr<ReadinessThread> readiness_; // made for the first watch; joined before the queue goes
};

// The dispatcher of the running program. Tests install their own with setDispatcher().
Dispatcher& dispatcher();
void setDispatcher(Dispatcher* replacement); // nullptr restores the program's own queue

} // namespace platform
