#pragma once
#include <cstdint>
#include <optional>

// The engine as the programs run it from the event loop: a batch of passes, then back to the
// loop (EngineDriver decides when the next batch runs).

struct EngineBatch {
    int32_t passes = 0; // passes made, the one that moved nothing included
    bool moved = false; // at least one pass moved anything
    // It ended at a pass that moved nothing (or was refused), not at its limit: nothing is left
    // to do until something happens.
    bool settled = false;
};

// Makes up to YieldDivider passes (at least one), ending early at a pass that moves nothing or
// is refused (RunEnginePass).
EngineBatch RunEngineBatch();

// The clock time (platform::Clock) at which the engine next has something to do that nothing
// will wake it for: a delay or a receive time-out falling due. Nothing when no such time is
// set. Everything else the engine waits for comes with a wake: a reader's bytes, a device's
// completion, a send, the end of a hold. A held port's deadlines wait for the hold to end.
std::optional<int64_t> NextEngineDeadline();
