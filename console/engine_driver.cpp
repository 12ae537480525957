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
    timer_.start(0);
}

void EngineDriver::wake() {
    if (started_)
        timer_.start(0);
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
        timer_.start(0);
        return;
    }
    const std::optional<int64_t> due = NextEngineDeadline();
    if (!due) {
        timer_.stop();
        return;
    }
    const int64_t wait = std::clamp<int64_t>(*due - platform::clock().nowMs(), 0, INT_MAX);
    timer_.start(static_cast<int>(wait));
}
