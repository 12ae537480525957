#include "ports/parallel_port.h"

#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "platform/win_error.h"

bool clsLPT::OpenComm(const std::string& CommDeviceName) {
    bool result = false;
    try {
        if (!device_.open(CommDeviceName)) {
            lastError_ = systemErrorText("Invalid Handle: ");
            return false;
        }
        pending_ = {};
        timeouts_ = openingTimeouts(1, 3000);
        if (!SetCommTimeouts()) {
            lastError_ = systemErrorText("Set CommState Error: ");
            CloseComm();
            return false;
        }
        result = true;
    } catch (...) {
        lastError_ = platform::trappedErrorText("clsLPT, OpenComm Error: ");
    }
    return result;
}

bool clsLPT::CloseComm() {
    bool result = true;
    try {
        if (!device_.isOpen())
            return true;
        pending_ = {};
        if (!device_.close()) {
            lastError_ = systemErrorText("Error Closing LPT Port ");
            result = false;
        }
    } catch (...) {
        lastError_ = platform::trappedErrorText("clsLPT, CloseComm Error: ");
    }
    return result;
}

bool clsLPT::WriteComm(const std::string& sLine) {
    bool result = false;
    try {
        if (!readStopped_)
            WaitTimeLPT(15);
        result = startOverlapped(kWrite, device_.startWrite(sLine), "Start Write Error: ");
    } catch (...) {
        lastError_ = platform::trappedErrorText("clsLPT, WriteComm Error: ");
    }
    return result;
}

bool clsLPT::WriteIsComplete() { return completionCheck(kWrite, "clsLPT, WriteIsComplete Error: "); }

int32_t clsLPT::nextReadSize() const {
    const int32_t remainder = target_ - total_;
    return block_ > 1 && block_ < remainder ? block_ : remainder;
}

bool clsLPT::StartInput(int32_t n) {
    bool result = false;
    try {
        pending_[kRead] = false;
        uint32_t delivered = 0;
        if (device_.startRead(requestBuffer(n), delivered)) {
            // The count waits in the device; with the pending flag clear the next poll takes it.
            if (delivered >= 1)
                result = true;
            else
                lastError_ = systemErrorText("Read Error: ");
        } else if (platform::lastError() == platform::kErrorIoPending) {
            pending_[kRead] = true;
            result = true;
        } else {
            lastError_ = systemErrorText("Start Read Error: ");
        }
    } catch (...) {
        lastError_ = platform::trappedErrorText("clsLPT StartInput Error: ");
    }
    return result;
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
        lastError_ = platform::trappedErrorText("clsLPT, ReadComm Error: ");
    }
    return result;
}

bool clsLPT::ReadIsComplete() {
    bool result = false;
    try {
        lastError_.clear();
        if (pending_[kRead] && !device_.isDone(platform::CommDevice::Operation::Read))
            return false;
        harvest(true);
        if (total_ < target_) {
            // The flag follows the request, so that a write waits for it and a new cycle does not
            // ask a second time while it runs.
            readStopped_ = !StartInput(nextReadSize());
            return readStopped_;
        }
        readStopped_ = true;
        stopCode_ = STOP_R;
        WaitTimeLPT(4);
        result = true;
    } catch (...) {
        lastError_ = platform::trappedErrorText("clsLPT, ReadIsComplete Error: ");
    }
    return result;
}

bool clsLPT::DataAvailable() {
    try {
        lastError_.clear();
        if (!pending_[kRead] || !device_.isDone(platform::CommDevice::Operation::Read))
            return false;
        if (harvest(false) == 0)
            return false;
        readStopped_ = true;
        return true;
    } catch (...) {
        lastError_ = "Internal Error testing LPT Data Available";
        return false;
    }
}

std::string clsLPT::GetReadData() {
    std::string text;
    try {
        text = std::move(receiveText_);
        blockFlag_ = false;
        receiveText_.clear();
        if (total_ >= target_)
            total_ = 0;
    } catch (...) {
        lastError_ = platform::trappedErrorText("clsLPT, GetReadData Error: ");
    }
    return text;
}

bool clsLPT::EventWatchStartedOk(uint32_t lMask) {
    try {
        if (pending_[kEvent])
            return true;
        device_.setEventMask(lMask);
        startOverlapped(kEvent, device_.startEventWait(), "Start Event Error: ");
    } catch (...) {
        lastError_ = platform::trappedErrorText("clsLPT, EvWatchStarted Error: ");
    }
    return true;
}

bool clsLPT::EventOccurred() { return completionCheck(kEvent, "clsLPT, EventOccurred Error: "); }

bool clsLPT::ReadShutdown(int32_t) { return true; }

bool clsLPT::PollDev() {
    bool result = false;
    try {
        result = ReadComm(STOP_R);
    } catch (...) {
        lastError_ = platform::trappedErrorText("clsLPT PollDev Error: ");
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
