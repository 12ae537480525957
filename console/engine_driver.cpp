#include "console/engine_driver.h"

#include "engine_state/port_state.h"
#include "platform/qt/qt_dispatcher.h"
#include "script/engine_batch.h"
#include "script/engine_pass.h"

EngineDriver::EngineDriver(platform::QtDispatcher& dispatcher) : dispatcher_(dispatcher) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { runBatch(); });
    dispatcher_.setWorkListener([this] { wake(); });
}

EngineDriver::~EngineDriver() { dispatcher_.setWorkListener(nullptr); }

void EngineDriver::start() {
    StartEngine();
    started_ = true;
    timer_.start(0);
}

void EngineDriver::wake() {
    if (!started_)
        return;
    if (inBatch_) {
        wakeRequested_ = true;
        return;
    }
    timer_.start(0);
}

void EngineDriver::runBatch() {
    if (inBatch_) {
        // The timer fired in a wait nested inside a pass: the running batch decides what next.
        wakeRequested_ = true;
        return;
    }
    if (!EngineRunFlag)
        return;
    if (!EngineFree()) {
        timer_.start(kHeldRecheckMs);
        return;
    }
    inBatch_ = true;
    wakeRequested_ = false;
    const EngineBatch batch = RunEngineBatch();
    passes_ += batch.passes;
    inBatch_ = false;
    if (batch.moved || wakeRequested_)
        timer_.start(0);
    else if (EngineHasWork())
        timer_.start(kBusyRecheckMs);
}
