#pragma once
#include <cstdint>

#include <QTimer>

namespace platform {
class QtDispatcher;
}

// Drives the script engine from the event loop. A batch of engine passes (YieldDivider of them,
// ending early at a pass that moves nothing) runs, then control goes back to the event loop:
//   - after a batch that moved anything, the next batch runs as soon as pending events are
//     handled, unless it ended at a pass that moved nothing;
//   - otherwise the engine sleeps until it is woken: by wake(), by any work posted to the
//     dispatcher (a reader's bytes, a device's completion, a send, the end of a hold: the batch
//     runs as soon as that work has run), or by the timer at the next deadline (a delay or a
//     receive time-out falling due). A timer set for a deadline that has since moved later fires
//     at the old one and is set again then. A port that merely waits costs nothing.
// While a port's step waits (a device's pause, a download's pause), batches run over the other
// ports from within that wait. Any other time a batch asked for while one runs, or while the
// engine is held (EngineHold: a blocking wait or a modal window), runs once the running batch
// ends or the hold is let go.
class EngineDriver {
public:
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
    // Sets the timer for the next batch: at once when `again`, else at the next deadline.
    void scheduleNext(bool again);
    // Sets the timer to fire in `inMs` milliseconds.
    void startTimer(int64_t inMs);

    platform::QtDispatcher& dispatcher_;
    QTimer timer_;
    int64_t timerDueMs_ = 0; // when the timer fires, on the platform clock
    bool started_ = false;
    int batchesRunning_ = 0;
    bool wakeRequested_ = false; // a batch was asked for that could not run then
    int64_t passes_ = 0;
};
