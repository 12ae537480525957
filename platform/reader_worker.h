#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/dispatcher.h"

namespace platform {

// A thread for a reader's blocking calls (an accept, one receive, one pipe read).
//
// The owner hands it one blocking step at a time with run(). The step runs on the worker thread;
// what it returns is handed back to the owner on the main thread through the dispatcher, where all
// of the owner's state lives: stop rules, counts and port state are never touched by the worker.
// Steps run one at a time, in the order they were given.
//
// stop() (and the destructor) first makes sure that no result and no scheduled work reaches the
// owner afterwards, then wakes a step that is blocked with the owner's wake function and joins the
// thread while pumping the dispatcher, so a close can neither deadlock nor be reached by a late
// result. A stopped worker can be started again.
class ReaderWorker {
public:
    // `wake` runs on the main thread while stop() waits for a step that is still blocked. It must
    // make the blocking call return (shut the socket down, cancel the transfer). It is called again
    // every kWakeRepeatMs until the step has returned, so a wake that comes just before the step
    // blocks is not lost.
    explicit ReaderWorker(std::function<void()> wake);
    ~ReaderWorker();

    ReaderWorker(const ReaderWorker&) = delete;
    ReaderWorker& operator=(const ReaderWorker&) = delete;

    // Starts the thread when it is not running. Throws std::system_error when no thread can be
    // made, std::logic_error while a stop is in progress.
    void start();

    // Queues `blocking` (callable with no arguments, must not throw) for the worker, starting it
    // when needed; when it returns, `deliver` runs on the main thread with its result, unless
    // stop() came first. Call on the main thread.
    template <class Blocking, class Deliver>
    void run(Blocking blocking, Deliver deliver) {
        enqueue([blocking = std::move(blocking), deliver = std::move(deliver)]() mutable {
            return std::function<void()>(
                [deliver = std::move(deliver), result = blocking()]() mutable {
                    deliver(std::move(result));
                });
        });
    }

    // As run(), for a step that may end with nothing to hand back: `blocking` returns a
    // std::optional, and `deliver` runs with its value only when it holds one. An empty result
    // costs the main thread nothing.
    template <class Blocking, class Deliver>
    void runForAnswer(Blocking blocking, Deliver deliver) {
        enqueue([blocking = std::move(blocking), deliver = std::move(deliver)]() mutable {
            auto result = blocking();
            if (!result)
                return std::function<void()>();
            return std::function<void()>([deliver = std::move(deliver), value = std::move(*result)]() mutable {
                deliver(std::move(value));
            });
        });
    }

    // Runs `work` on the main thread at a later pump, unless stop() comes first: for the part of a
    // reader's start that must follow the return of the call that started it. Starts the worker
    // when needed, as run() does.
    void schedule(std::function<void()> work);

    // Drops every result and scheduled work not yet delivered, wakes a blocked step and joins the
    // thread, pumping the dispatcher meanwhile. Harmless when the worker is not running.
    void stop();

    // The thread is running and no stop is in progress.
    bool running() const { return thread_.joinable() && !stopping_; }

    static constexpr int64_t kWakeRepeatMs = 20;

private:
    // A blocking step: what it hands back to the main thread, or nothing.
    using Step = std::function<std::function<void()>()>;

    struct Job {
        Step step;
        uint64_t generation;
    };

    // Shared by the main thread and one worker thread.
    struct Queue {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Job> jobs;
        bool stopping = false;
        bool busy = false;     // a step is running on the worker
        bool finished = false; // the worker has left its loop
    };

    // Main-thread only: results and scheduled work carry the generation they were made in and are
    // dropped when it has moved on. Kept alive by every piece of work still in the queue.
    struct Liveness {
        uint64_t generation = 0;
    };

    void enqueue(Step step);
    std::function<void()> guarded(uint64_t generation, std::function<void()> work) const;
    static void loop(std::shared_ptr<Queue> queue, Dispatcher* dispatcher,
                     std::shared_ptr<Liveness> liveness);

    std::function<void()> wake_;
    std::shared_ptr<Liveness> liveness_ = std::make_shared<Liveness>();
    std::shared_ptr<Queue> queue_;
    Dispatcher* dispatcher_ = nullptr;
    std::thread thread_;
    bool stopping_ = false;
};

} // namespace platform
