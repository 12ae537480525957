#include "script/engine_batch.h"

#include <algorithm>

#include "engine_state/port_state.h"
#include "script/engine_pass.h"

EngineBatch RunEngineBatch() {
    EngineBatch batch;
    const int32_t limit = std::max<int32_t>(YieldDivider, 1);
    while (batch.passes < limit) {
        ++batch.passes;
        if (!RunEnginePass())
            break;
        batch.moved = true;
    }
    return batch;
}

bool EngineHasWork() {
    for (int port = 1; port <= kMaxPorts; ++port)
        if (!PortHeld(port) && PortWork[static_cast<size_t>(port)].hasWork())
            return true;
    return false;
}
