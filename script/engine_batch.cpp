/*
 * Runs the engine in batches of passes and works out the earliest clock time at which a delay or
 * receive time-out falls due, so the event loop can wait until then.
 */
#include "script/engine_batch.h"

#include <algorithm>

#include "engine_state/port_state.h"
#include "portmgr/startup_ini.h"
#include "script/engine_pass.h"

EngineBatch RunEngineBatch() {
    EngineBatch batch;
    // A YieldDivider of zero or less still gives one pass.
    const int32_t limit = std::max<int32_t>(YieldDivider, 1);
    while (batch.passes < limit) {
        ++batch.passes;
        // With a limit of 3, passes that move, move and then move nothing give passes 3, moved and
        // settled. Three moving passes give passes 3 and moved, but not settled.
        if (!RunEnginePass()) {
            batch.settled = true;
            break;
        }
        batch.moved = true;
    }
    return batch;
}

std::optional<int64_t> NextEngineDeadline() {
    std::optional<int64_t> next;
    // The engine acts once the clock is past a deadline: one millisecond after it.
    const auto dueAfter = [&next](int64_t deadline) {
        // The first deadline seeds the minimum. For example, deadlines 100 and 50 give 51.
        next = std::min(next.value_or(deadline + 1), deadline + 1);
    };
    for (int port = 1; port <= kMaxPorts; ++port) {
        if (PortHeld(port))
            continue;
        const PortWorkEntry& work = PortWork[static_cast<size_t>(port)];
        const ScriptRecord& record = PortRecord[static_cast<size_t>(port)];
        // These conditions match the checks with which the engine's passes time out a read, the
        // auto-mode reply wait and a delay.
        if (work.TimedReadOn && !record.FirstDataPending)
            dueAfter(record.RecvDeadline);
        if (work.ReadActive && AutoMode)
            dueAfter(work.ReplyDeadline);
        if (work.DelayPending)
            dueAfter(record.DelayDeadline);
    }
    return next;
}
