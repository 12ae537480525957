#include "console/engine_driver.h"

#include <algorithm>
#include <climits>

#include "engine_state/port_state.h"
#include "platform/clock.h"
#include "platform/qt/qt_dispatcher.h"
#include "script/engine_batch.h"
#include "script/engine_pass.h"

EngineDriver::EngineDriver(platform::QtDispatcher& dispatcher) : dispatcher_(dispatcher) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { runBatch(); });
    // Posted work that has just run (a reader's bytes, a device's completion) is taken at once:
    // the batch runs now rather than on a later turn of the event loop.
    dispatcher_.setWorkListener([this] {
        if (started_)
            runBatch();
    });
}

EngineDriver::~EngineDriver() { dispatcher_.setWorkListener(nullptr); }

void EngineDriver::start() {
    StartEngine();
    started_ = true;
    startTimer(0);
}

void EngineDriver::wake() {
    if (started_)
        startTimer(0);
}

void EngineDriver::runBatch() {
    if (!EngineRunFlag)
        return;
    if (!EngineFree()) {
        // The running batch, or the end of the hold, asks again.
        wakeRequested_ = true;
        return;
    }
    const bool outermost = batchesRunning_ == 0;
    if (outermost)
        wakeRequested_ = false;
    ++batchesRunning_;
    const EngineBatch batch = RunEngineBatch();
    --batchesRunning_;
    passes_ += batch.passes;
    // A batch that stopped at its limit yields to the event loop and goes on at its next turn.
    const bool again = (batch.moved && !batch.settled) || wakeRequested_;
    // A batch made while a port's step waits left that port alone: the waiting batch looks
    // again once its step is over.
    wakeRequested_ = !outermost;
    scheduleNext(again);
}

void EngineDriver::scheduleNext(bool again) {
    if (again) {
        startTimer(0);
        return;
    }
    const std::optional<int64_t> due = NextEngineDeadline();
    if (!due) {
        timer_.stop();
        return;
    }
    // A deadline that moved later (a reply came, the next read's time-out runs from now) keeps
    // the timer already set: when it fires, its batch finds nothing due and sets the timer
    // again. Setting a timer costs more than that batch, and a port answering quickly moves its
    // deadline on every reply.
    if (timer_.isActive() && timerDueMs_ <= *due)
        return;
    startTimer(std::clamp<int64_t>(*due - platform::clock().nowMs(), 0, INT_MAX));
}

void EngineDriver::startTimer(int64_t inMs) {
    timerDueMs_ = platform::clock().nowMs() + inMs;
    timer_.start(static_cast<int>(inMs));
}
