/*
 * Works out how many bytes a TCP reader run asks for in each receive, and updates the run's
 * counters after each block from the port's stop code. tcpRequestSize comes before a receive and
 * applyTcpStopRule after it, both on the same TcpRunCounts, which the caller carries between
 * calls.
 */
#include "ports/tcp_stop_rule.h"

#include <algorithm>

#include "ports/port_interface.h"

int32_t tcpRequestSize(const TcpRunCounts& counts) {
    if (counts.count >= counts.numWait)
        return 0;
    const int64_t stillWanted = int64_t{counts.numWait} - counts.count;
    const int64_t request = std::min<int64_t>(counts.blockSize, stillWanted);
    // Example: numWait 1500, count 1000 and blockSize 2048 give min(2048, 500) = 500, and a
    // blockSize of 0 is raised to 1.
    return static_cast<int32_t>(std::clamp<int64_t>(request, 1, kTcpReceiveBufferSize));
}

TcpBlockOutcome applyTcpStopRule(TcpRunCounts counts, int32_t received, int32_t stopCode,
                                 int32_t portReadCount) {
    // Added up wide: a count that would pass the 32-bit range has passed numWait as well, and
    // every branch below then sets it back to 0.
    int64_t count = int64_t{counts.count} + received;
    TcpBlockOutcome outcome;
    switch (stopCode) {
    case STOP_R:
        counts.numWait = 0;
        counts.blockSize = 0;
        count = 0;
        break;
    case STOP_R_NUM:
        counts.numWait = portReadCount;
        if (count < counts.numWait) {
            outcome.readAgain = true;
        } else {
            count = 0;
            counts.blockSize = 0;
            counts.numWait = 0;
        }
        break;
    case STOP_R_CONTINUE:
        outcome.readAgain = true;
        break;
    default:
        break;
    }
    // Under code 3 with numWait 100, a count of 60 plus 50 received makes 110, which restarts the
    // count at 0, not 10.
    if (count >= counts.numWait)
        count = 0;
    counts.count = static_cast<int32_t>(count);
    outcome.counts = counts;
    return outcome;
}
