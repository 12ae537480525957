#pragma once
#include <cstdint>

#include "engine_state/port_state.h"

// The link watchdog of the printer utility. After a printer reset, at the end of a download and
// after a failed write, a printer drops or restarts its link; the watchdog closes such a port
// (its line turns OFF), waits until the printer has had time to come back, and opens it again
// (its line turns ON), trying a few times before it gives up. Every step is a line on the console.
//
// Main thread only. The start-up window's 500 ms timer calls ServiceDuePorts(); other code arms a
// port through InitializeTimeout() (MainWindowServices). Deadlines are clock milliseconds.
class LinkWatchdog {
public:
    // Waits after a close, before the reopen, by the kind of the port line.
    static constexpr int32_t kSerialReopenMs = 4000;
    static constexpr int32_t kUsbReopenMs = 7000;
    static constexpr int32_t kTcpReopenMs = 11000;
    static constexpr int32_t kParallelReopenMs = 4000;
    // Wait before another reopen attempt, and how many attempts follow the first.
    static constexpr int32_t kRetryMs = 2000;
    static constexpr int16_t kRetries = 5;

    // Every port idle.
    void Reset();

    // Arms port 1 to 6 to be served `ms` milliseconds from now. When no recovery is under way
    // on the port a new one begins with a close; a call while one runs only moves its deadline.
    // Other port numbers are ignored.
    void InitializeTimeout(int port, int32_t ms);

    // Runs the due step of every armed port whose deadline has come, ports 1 to 6 in order.
    // True when any step ran (a port may have been opened again).
    bool ServiceDuePorts();

    // The due step of a port: the close (USB links are not closed), or a reopen attempt.
    void TimeoutCleanup(int port);

    // Whether a recovery of port 1 to 6 is armed or between its close and its reopen.
    bool RecoveryUnderWay(int port) const;
    // While held, no due step runs (the port setup window is changing what the port numbers
    // stand for); steps that came due meanwhile run at the first tick after the hold ends.
    void Hold(bool held) { held_ = held; }

private:
    struct PortWatch {
        bool armed = false;
        int64_t deadline = 0;
        bool closeStage = false;  // the next due step closes the link
        bool reopenStage = false; // the next due step opens it again
        int16_t retries = 0;      // failed reopen attempts in this recovery
    };

    void closeStep(int port, PortWatch& watch);
    void reopenStep(int port, PortWatch& watch);

    PerPort<PortWatch> watch_{};
    bool held_ = false;
};

// Holds a watchdog (when there is one) while it lives.
class LinkWatchdogHold {
public:
    explicit LinkWatchdogHold(LinkWatchdog* watchdog) : watchdog_(watchdog) {
        if (watchdog_)
            watchdog_->Hold(true);
    }
    ~LinkWatchdogHold() {
        if (watchdog_)
            watchdog_->Hold(false);
    }
    LinkWatchdogHold(const LinkWatchdogHold&) = delete;
    LinkWatchdogHold& operator=(const LinkWatchdogHold&) = delete;

private:
    LinkWatchdog* watchdog_;
};
