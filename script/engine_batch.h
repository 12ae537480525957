#pragma once
#include <cstdint>

// The engine as the programs run it from the event loop: a batch of passes, then back to the
// loop (EngineDriver decides when the next batch runs).

struct EngineBatch {
    int32_t passes = 0; // passes made, the one that moved nothing included
    bool moved = false; // at least one pass moved anything
};

// Makes up to YieldDivider passes (at least one), ending early at a pass that moves nothing or
// is refused (RunEnginePass).
EngineBatch RunEngineBatch();

// Work that the engine still has to look after although nothing may arrive to wake it. A held
// port's work waits for the hold to end, which wakes the engine.
bool EngineHasWork();
