#include "ports/threaded_port.h"

#include <algorithm>

#include "platform/dispatcher.h"
#include "platform/runtime_error.h"

ThreadedPort::ThreadedPort(ThreadedPortTexts texts, int32_t largeReadType)
    : texts_(std::move(texts)), largeReadType_(largeReadType) {}

void ThreadedPort::resetReadCycle() {
    stopRead_ = STOP_R;
    readStopped_ = true;
    writeComplete_ = true;
    readCount_ = 1;
    blockCount_ = 1;
    total_ = 0;
    runFailed_ = false;
    receiveText_.clear();
}

void ThreadedPort::BlockCount(int32_t count) {
    blockCount_ = count;
    total_ = static_cast<int32_t>(std::min<size_t>(receiveText_.size(), INT32_MAX));
}

bool ThreadedPort::ReadComm(int32_t lReadFlg) {
    try {
        if (blockFlag_ && total_ >= readCount_)
            return true; // the completed data waits for collection
        if (!blockFlag_) {
            receiveText_.clear();
            total_ = 0;
        }
        // Bytes that still wait keep being reported, so that they are taken in with the cycle.
        runFailed_ = false;
        stopRead_ = lReadFlg;
        readPending_ = 1;
        if (readStopped_) {
            if (!startReader())
                return false;
            readStopped_ = false;
            return true;
        }
        // A run goes on: it reads the new stop code after its block; a large-read reader is also
        // asked to start counting afresh.
        if (driverType_ == largeReadType_)
            readPending_ = 2;
        return true;
    } catch (...) {
        lastError_ = platform::trappedErrorText(texts_.readCommTrap);
        return false;
    }
}

void ThreadedPort::ReadTH_oRead(int32_t NumRcvd, const std::string& data) {
    try {
        lastError_.clear();
        if (NumRcvd == 0)
            return;
        receiveText_ += data;
        blockFlag_ = true;
        // A run that never stops (code 3) must not carry the total past the 32-bit range.
        total_ = static_cast<int32_t>(std::min<int64_t>(int64_t{total_} + NumRcvd, INT32_MAX));
    } catch (...) {
        lastError_ = platform::trappedErrorText(texts_.readEventTrap);
    }
}

void ThreadedPort::ReaderError(const std::string& text) {
    lastError_ = text;
    runFailed_ = true;
}

std::string ThreadedPort::GetReadData() {
    std::string data;
    try {
        data = std::move(receiveText_);
        receiveText_.clear();
        blockFlag_ = false;
        if (total_ >= readCount_ || runFailed_) {
            readCount_ = 0;
            total_ = 0;
            blockCount_ = 0;
            runFailed_ = false;
        }
    } catch (...) {
        lastError_ = platform::trappedErrorText(texts_.getReadDataTrap);
    }
    return data;
}

bool ThreadedPort::ReadShutdown(int32_t lType) {
    try {
        lastError_.clear();
        stopRead_ = lType;
        if (!readStopped_) {
            // The printer answers the force stop, so a read that blocks comes back.
            if (lType == STOP_R_FORCE)
                WriteComm(kForceStopBytes);
            platform::dispatcher().waitFor(kShutdownWaitMs, [this] { return readStopped_; });
        }
        if (readStopped_)
            return true;
        lastError_ = texts_.shutdownError;
        return false;
    } catch (...) {
        lastError_ = platform::trappedErrorText(texts_.shutdownTrap);
        return false;
    }
}

void ThreadedPort::CancelRead() { stopRead_ = STOP_R; }
