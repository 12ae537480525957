#include "console/engine_driver.h"

#include <algorithm>

#include "engine_state/port_state.h"
#include "platform/qt/qt_dispatcher.h"
#include "script/engine_pass.h"

namespace {

// Work that the engine still has to look after although nothing may arrive to wake it. A held
// port's work waits for the hold to end, which wakes the engine.
bool engineHasWork() {
    for (int port = 1; port <= kMaxPorts; ++port)
        if (!PortHeld(port) && PortWork[static_cast<size_t>(port)].hasWork())
            return true;
    return false;
}

} // namespace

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
    bool moved = false;
    const int32_t batch = std::max<int32_t>(YieldDivider, 1);
    for (int32_t i = 0; i < batch; ++i) {
        ++passes_;
        if (!RunEnginePass())
            break;
        moved = true;
    }
    inBatch_ = false;
    if (moved || wakeRequested_)
        timer_.start(0);
    else if (engineHasWork())
        timer_.start(kBusyRecheckMs);
}
