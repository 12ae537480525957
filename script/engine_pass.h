#pragma once

// The engine: it carries out the work queued in the per-port state (port_state.h), at most one
// step per port per pass, ports 1 to 6 in turn.
//
// A pass never blocks on its own, but a procedure it calls may yield while it waits (the port
// clear, a download's pause, a device's settling time). While a port object or a download step
// waits, a pass may run over the other ports, so that one port's wait holds none of them; a port
// is never visited by two passes at once. Any other time a pass asked for while one runs, or
// while the engine is held, does nothing.

// Sets EngineRunFlag and clears the queues of every port.
void StartEngine();

// One pass over the six ports (those held or visited by a waiting pass left out), each followed by
// its receive time-out check. True when any port
// took a step (wrote, armed or finished a read, took in data, advanced a download or script,
// ended a delay or timed out); false when every port only waited, or when the pass was refused.
bool RunEnginePass();

// Hands every port's queued write to its port object, as the write branch of a pass does (a
// stopped port's write is dropped). True once no write is queued any more; a write whose port is
// still busy with the one before stays queued.
bool WriteQueuedWrites();

// Holds the engine while it lives: a blocking wait or a modal window keeps passes from starting
// meanwhile. Holds nest; when the last one ends, the engine is woken for the work that waited.
class EngineHold {
public:
    EngineHold();
    ~EngineHold();
    EngineHold(const EngineHold&) = delete;
    EngineHold& operator=(const EngineHold&) = delete;
};

// Whether a pass may start now: the engine is not held, and no pass runs or every running one
// waits at a step that lets the other ports go on.
bool EngineFree();

// Keeps the engine off one port while it lives: a blocking exchange talks to that port's object
// itself meanwhile, and the engine must neither write its queued bytes nor take in its data. The
// other ports go on. Holds nest; when the last one on the port ends, the engine is woken for the
// work that waited there. A number outside 1 to 6 holds nothing.
class PortHold {
public:
    explicit PortHold(int port);
    ~PortHold();
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;

private:
    int port_;
};

// Whether a PortHold keeps the engine off port 1 to 6.
bool PortHeld(int port);
