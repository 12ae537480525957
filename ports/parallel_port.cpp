#include "ports/parallel_port.h"

#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "platform/win_error.h"

bool clsLPT::OpenComm(const std::string& CommDeviceName) {
    bool result = false;
    try {
        if (!openDevice(CommDeviceName))
            return false;
        pending_ = {};
        if (!applyOpeningTimeouts(1, 3000)) {
            CloseComm();
            return false;
        }
        result = true;
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("OpenComm"));
    }
    return result;
}

bool clsLPT::CloseComm() {
    readStopped_ = true; // the close ends a request that was outstanding
    return closeDevice("Error Closing LPT Port ");
}

bool clsLPT::WriteComm(const std::string& sLine) {
    bool result = false;
    try {
        if (!readStopped_)
            WaitTimeLPT(15);
        result = startWriting(sLine);
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("WriteComm"));
    }
    return result;
}

int32_t clsLPT::nextReadSize() const {
    const int32_t remainder = target_ - total_;
    return block_ > 1 && block_ < remainder ? block_ : remainder;
}

bool clsLPT::StartInput(int32_t n) {
    uint32_t delivered = 0;
    const ReadStart start = requestRead(n, delivered);
    if (start != ReadStart::Finished)
        return start == ReadStart::Pending;
    // The count waits in the device; with the pending flag clear the next poll takes it.
    if (delivered >= 1)
        return true;
    lastError_ = systemErrorText("Read Error: ");
    return false;
}

bool clsLPT::ReadComm(int32_t lReadFlg) {
    bool result = true;
    try {
        stopCode_ = lReadFlg;
        WaitTimeLPT(4);
        if (blockFlag_ && total_ >= target_)
            return true;
        if (!blockFlag_)
            receiveText_.clear();
        blockFlag_ = false;
        if (readStopped_ && StartInput(nextReadSize()))
            readStopped_ = false;
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("ReadComm"));
    }
    return result;
}

bool clsLPT::ReadIsComplete() {
    bool result = false;
    try {
        lastError_.clear();
        if (readRunning())
            return false;
        const Harvest taken = harvest(true);
        if (endedByDeviceFailure(taken)) {
            readStopped_ = true;
            return true;
        }
        if (total_ < target_) {
            // The flag follows the request, so that a write waits for it and a new cycle does not
            // ask a second time while it runs.
            readStopped_ = !StartInput(nextReadSize());
            if (readStopped_)
                failureReported();
            return readStopped_;
        }
        readStopped_ = true;
        stopCode_ = STOP_R;
        WaitTimeLPT(4);
        result = true;
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("ReadIsComplete"));
    }
    return result;
}

bool clsLPT::DataAvailable() {
    try {
        lastError_.clear();
        // A request that finished, at once or later, is taken in here once, bytes or none: the
        // next ReadComm asks again.
        if (readStopped_ || readRunning())
            return false;
        readStopped_ = true;
        return harvest(false).count != 0;
    } catch (...) {
        lastError_ = "Internal Error testing LPT Data Available";
        return false;
    }
}

bool clsLPT::PollDev() {
    bool result = false;
    try {
        result = ReadComm(STOP_R);
    } catch (...) {
        lastError_ = platform::trappedErrorText(routineTrapHeading("PollDev"));
    }
    return result;
}

void clsLPT::WaitTimeLPT(int16_t iTime) {
    try {
        platform::dispatcher().waitFor(iTime, nullptr);
    } catch (...) {
        lastError_ = platform::trappedErrorText("LPT WaitTimeLPT Error: ");
    }
}
