#pragma once
#include <cstdint>

#include <QTimer>

namespace platform {
class QtDispatcher;
}

// Drives the script engine from the event loop. A batch of engine passes (YieldDivider of them,
// ending early at a pass that moves nothing) runs, then control goes back to the event loop:
//   - after a batch that moved anything, the next batch runs as soon as pending events are handled;
//   - with work outstanding but nothing moving (a read or a delay that is still running), the
//     next batch runs after 1 ms;
//   - with nothing queued the engine sleeps until it is woken: by wake(), or by any work posted
//     to the dispatcher (a reader's result, a device thread's completion, a send's wake-up).
// A batch is never re-entered: a wake that comes while one runs (from a wait nested inside a
// pass) only asks for another batch afterwards. While the engine is held (EngineHold: a blocking
// wait or a modal window), no pass runs; the driver looks again every kHeldRecheckMs.
class EngineDriver {
public:
    static constexpr int kBusyRecheckMs = 1;
    static constexpr int kHeldRecheckMs = 20;

    // Listens to `dispatcher` for posted work; make on the main thread.
    explicit EngineDriver(platform::QtDispatcher& dispatcher);
    ~EngineDriver();
    EngineDriver(const EngineDriver&) = delete;
    EngineDriver& operator=(const EngineDriver&) = delete;

    // Starts the engine (StartEngine) and runs the first batch from the event loop.
    void start();

    // Asks for a batch soon; nothing before start().
    void wake();

    // Engine passes made so far.
    int64_t passes() const { return passes_; }

private:
    void runBatch();

    platform::QtDispatcher& dispatcher_;
    QTimer timer_;
    bool started_ = false;
    bool inBatch_ = false;
    bool wakeRequested_ = false;
    int64_t passes_ = 0;
};
