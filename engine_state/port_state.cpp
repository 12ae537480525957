/*
 * Gives checked access to the per-port engine entries, puts the engine state back to its start
 * values, and queues writes and reads for the engine pass. portRecord and portWork raise run-time
 * error 9 for a port outside 1 to 6 before they index the arrays. PortIsBusy, QueueWrite and
 * QueueReply go through those accessors, while ClearEngineQueues walks ports 1 to 6 directly and
 * leaves entry 0 untouched.
 */
#include "engine_state/port_state.h"

#include "platform/runtime_error.h"

namespace {

void checkPort(int port) {
    if (!isPortNumber(port))
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
}

} // namespace

ScriptRecord& portRecord(int port) {
    checkPort(port);
    return PortRecord[static_cast<size_t>(port)];
}

PortWorkEntry& portWork(int port) {
    checkPort(port);
    return PortWork[static_cast<size_t>(port)];
}

bool PortIsBusy(int port) { return portWork(port).busy(); }

void resetEngineState() {
    PortRecord = {};
    PortWork = {};
    EngineRunFlag = false;
    YieldDivider = 10;
    WaitOutputBytes.clear();
    ExpectedCount = WaitBlockCount = WaitReadMode = ReadStopMode = 0;
    ReadTraceOn = false;
}

void QueueWrite(int port, const std::string& bytes) {
    PortWorkEntry& work = portWork(port);
    // Assignment replaces any bytes still queued rather than appending to them, so a second
    // QueueWrite before the engine writes drops the first.
    work.SendBuffer = bytes;
    work.WritePending = true;
}

void QueueReply(int port, int32_t want, int32_t block, int32_t mode) {
    PortWorkEntry& work = portWork(port);
    work.ReadWantCount = want;
    work.ReadBlockCount = block;
    work.ReadMode = mode;
    work.ReadArmPending = true;
    work.ReadActive = true;
}

void ClearEngineQueues() {
    for (int port = 1; port <= kMaxPorts; ++port) {
        PortWorkEntry& work = PortWork[static_cast<size_t>(port)];
        work.ScriptActive = false;
        work.FileDlActive = false;
        work.FlashDlActive = false;
        work.BootDlActive = false;
        work.WritePending = false;
        work.WriteOutstanding = false;
        work.ReadArmPending = false;
        work.ReadActive = false;
        work.DelayPending = false;
        work.ReadWantCount = 0;
        work.SendBuffer.clear();
    }
}
