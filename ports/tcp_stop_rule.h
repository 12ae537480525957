#pragma once
#include <cstdint>

// Counters of one TCP reader run.
struct TcpRunCounts {
    int32_t numWait = 0;   // bytes wanted in this run
    int32_t blockSize = 0; // largest request per receive
    int32_t count = 0;     // bytes received in this run, wrapped at numWait
};

// Largest request of one receive: the size of the reader's buffer.
inline constexpr int32_t kTcpReceiveBufferSize = 1024;

// Bytes to ask for in the next receive: the block size, or what is still wanted when that is
// less, between 1 and the buffer size. 0 when the run already has what it wants: it ends
// without receiving.
int32_t tcpRequestSize(const TcpRunCounts& counts);

struct TcpBlockOutcome {
    TcpRunCounts counts;
    bool readAgain = false; // false: the run has ended and the port is told it stopped
};

// The stop rule, applied after a block of `received` bytes (at least 1) with the port's stop
// code and its ReadCount as they are when the block arrives:
//   1 stop after the block (counters zeroed);
//   2 go on until the count reaches the port's ReadCount, read again for every block, so a count
//     raised during the run is honoured; then stop with the counters zeroed;
//   3 go on for ever, counting in cycles of numWait;
//   4 and every other code (0 from a poll): stop.
TcpBlockOutcome applyTcpStopRule(TcpRunCounts counts, int32_t received, int32_t stopCode,
                                 int32_t portReadCount);
