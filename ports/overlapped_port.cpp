#include "ports/overlapped_port.h"

#include <limits>

#include "platform/runtime_error.h"
#include "platform/win_error.h"

void OverlappedPort::GetCommTimeouts() {
    if (device_.isOpen())
        device_.getTimeouts(timeouts_);
}

bool OverlappedPort::SetCommTimeouts() { return device_.setTimeouts(timeouts_); }

platform::CommTimeouts OverlappedPort::openingTimeouts(uint32_t readMultiplier, uint32_t readConstant) {
    platform::CommTimeouts timeouts;
    timeouts.ReadIntervalTimeout = platform::CommTimeouts::kMaxDword;
    timeouts.ReadTotalTimeoutMultiplier = readMultiplier;
    timeouts.ReadTotalTimeoutConstant = readConstant;
    timeouts.WriteTotalTimeoutMultiplier = 100;
    timeouts.WriteTotalTimeoutConstant = 3000;
    return timeouts;
}

uint32_t OverlappedPort::harvest(bool addToTotal) {
    const uint32_t count = device_.takeReadCount();
    if (count == 0)
        return 0;
    if (addToTotal) {
        if (total_ > std::numeric_limits<int32_t>::max() - static_cast<int32_t>(count))
            throw platform::RuntimeError(platform::kOverflow);
        total_ += static_cast<int32_t>(count);
    }
    blockFlag_ = true;
    receiveText_.append(reinterpret_cast<const char*>(receiveBuffer_.data()), count);
    pending_[kRead] = false;
    return count;
}

std::string OverlappedPort::systemErrorText(const std::string& label) {
    return label + std::to_string(platform::lastError());
}

bool OverlappedPort::startOverlapped(Operation operation, bool finishedAtOnce, const char* failLabel) {
    pending_[operation] = false;
    if (finishedAtOnce)
        return true;
    if (platform::lastError() == platform::kErrorIoPending) {
        pending_[operation] = true;
        return true;
    }
    lastError_ = systemErrorText(failLabel);
    return false;
}

bool OverlappedPort::completionCheck(Operation operation, const char* trappedHeading) {
    try {
        lastError_.clear();
        if (pending_[operation] && !device_.isDone(static_cast<platform::CommDevice::Operation>(operation)))
            return false;
        pending_[operation] = false;
    } catch (...) {
        lastError_ = platform::trappedErrorText(trappedHeading);
    }
    return true;
}
