#pragma once

// One piece of work at a time. The main window's Send, keyed Send, Reset Printer and command
// list are refused while a send or a reset started there is still running, including the waits
// and link restarts at its end and the command files nested in it, and while PortBusy is set.
// Main thread only.

// True, after showing "Port active, send aborted", when a run is active or PortBusy is set.
bool RefuseWhileBusy();

// Marks a run active for as long as it lives.
class ActiveRun {
public:
    ActiveRun();
    ~ActiveRun();
    ActiveRun(const ActiveRun&) = delete;
    ActiveRun& operator=(const ActiveRun&) = delete;
};
