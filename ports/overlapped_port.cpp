/*
 * Base for the serial and parallel ports: one CommDevice carries at most one overlapped write, one
 * read and one line-event watch, each tracked in pending_. startOverlapped sorts every start:
 * finished at once wakes the dispatcher, pending sets the flag, anything else records lastError_.
 * WriteIsComplete, EventOccurred, readRunning and harvest poll the device and clear the flags.
 * harvest appends delivered bytes to receiveText_ and total_, and GetReadData hands the text out
 * and calls cycleCollected once the total reaches the target. A device hang-up is reported to
 * callers once, tracked by dropReported_.
 */
#include "ports/overlapped_port.h"

#include <limits>

#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "platform/win_error.h"

using platform::CommDevice;

// When the device is closed the record keeps its old values.
void OverlappedPort::GetCommTimeouts() {
    if (device_.isOpen())
        device_.getTimeouts(timeouts_);
}

bool OverlappedPort::SetCommTimeouts() { return device_.setTimeouts(timeouts_); }

std::string OverlappedPort::trapHeading(const char* member) const {
    return std::string(className_) + ", " + member + " Error: ";
}

std::string OverlappedPort::routineTrapHeading(const char* routine) const {
    return std::string(className_) + " " + routine + " Error: ";
}

bool OverlappedPort::openDevice(const std::string& name) {
    // Each open resets the drop report, so a hang-up after reopening is reported again.
    dropReported_ = false;
    if (device_.open(name))
        return true;
    lastError_ = systemErrorText("Invalid Handle: ");
    return false;
}

bool OverlappedPort::applyOpeningTimeouts(uint32_t readMultiplier, uint32_t readConstant) {
    timeouts_ = {};
    // For readMultiplier 10 and readConstant 500, a read of 100 bytes ends after 10 * 100 + 500 =
    // 1500 ms; a write of 20 bytes ends after 100 * 20 + 3000 = 5000 ms.
    timeouts_.ReadIntervalTimeout = platform::CommTimeouts::kMaxDword;
    timeouts_.ReadTotalTimeoutMultiplier = readMultiplier;
    timeouts_.ReadTotalTimeoutConstant = readConstant;
    timeouts_.WriteTotalTimeoutMultiplier = 100;
    timeouts_.WriteTotalTimeoutConstant = 3000;
    if (SetCommTimeouts())
        return true;
    lastError_ = systemErrorText("Set CommState Error: ");
    return false;
}

bool OverlappedPort::closeDevice(const char* failLabel) {
    bool result = true;
    try {
        if (!device_.isOpen())
            return true;
        // Flags are cleared before the close, so later polls find no operation outstanding.
        pending_ = {};
        if (!device_.close()) {
            lastError_ = systemErrorText(failLabel);
            result = false;
        }
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("CloseComm"));
    }
    return result;
}

bool OverlappedPort::startWriting(const std::string& bytes) {
    // Kept so that WriteIsComplete can compare the bytes actually written with the bytes given.
    writeSize_ = bytes.size();
    writeFailed_ = false;
    if (startOverlapped(kWrite, device_.startWrite(bytes), "Start Write Error: "))
        return true;
    // A start that failed because the device hung up counts as the drop report, so TakeLinkDrop
    // stays quiet.
    failureReported();
    return false;
}

bool OverlappedPort::WriteIsComplete() {
    try {
        lastError_.clear();
        writeFailed_ = false;
        // Answers true when no write is outstanding.
        if (!pending_[kWrite])
            return true;
        if (!device_.isDone(CommDevice::Operation::Write))
            return false;
        pending_[kWrite] = false;
        uint32_t written = 0;
        device_.writeResult(written);
        // For example, a write given 50 bytes that ends with 30 written is a failure; the call
        // still answers true, and the caller checks WriteFailed.
        if (written < writeSize_) {
            lastError_ = systemErrorText("Write Error: ");
            writeFailed_ = true;
            failureReported();
        }
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("WriteIsComplete"));
    }
    return true;
}

bool OverlappedPort::watchLineEvents(uint32_t lMask) {
    bool result = true;
    try {
        // Only one watch runs at a time; while it runs, a new lMask is not applied.
        if (pending_[kEvent])
            return true;
        device_.setEventMask(lMask);
        result = startOverlapped(kEvent, device_.startEventWait(), "Start Event Error: ");
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("EvWatchStarted"));
    }
    return result;
}

bool OverlappedPort::EventOccurred() {
    try {
        lastError_.clear();
        if (pending_[kEvent] && !device_.isDone(CommDevice::Operation::Event))
            return false;
        pending_[kEvent] = false;
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("EventOccurred"));
    }
    return true;
}

std::string OverlappedPort::GetReadData() {
    std::string text;
    try {
        // The moved-from string is cleared below, so the next harvest appends to an empty text.
        text = std::move(receiveText_);
        blockFlag_ = false;
        receiveText_.clear();
        // With target 100, the cycle ends on the first call made after the total reaches 100; with
        // target 0 it ends on every call.
        if (total_ >= target_)
            cycleCollected();
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("GetReadData"));
    }
    return text;
}

OverlappedPort::ReadStart OverlappedPort::requestRead(int32_t n, uint32_t& delivered) {
    try {
        delivered = 0;
        // requestBuffer clamps the size: n = 5000 asks for 1024 bytes, n = -3 for none.
        const bool finishedAtOnce = device_.startRead(requestBuffer(n), delivered);
        if (!startOverlapped(kRead, finishedAtOnce, "Start Read Error: "))
            return ReadStart::Failed;
        return finishedAtOnce ? ReadStart::Finished : ReadStart::Pending;
    } catch (...) {
        lastError_ = platform::trappedErrorText(routineTrapHeading("StartInput"));
        return ReadStart::Failed;
    }
}

bool OverlappedPort::readRunning() {
    return pending_[kRead] && !device_.isDone(CommDevice::Operation::Read);
}

OverlappedPort::Harvest OverlappedPort::harvest(bool addToTotal) {
    const CommDevice::Arrival arrival = device_.takeArrived();
    // Clearing the flag here is what makes readRunning answer false afterwards.
    if (arrival.finished)
        pending_[kRead] = false;
    const uint32_t count = arrival.count;
    // A look that finds no bytes leaves the text, the total and the block flag untouched.
    if (count == 0)
        return {0, arrival.finished, arrival.error};
    if (addToTotal) {
        // Checked before adding: a total of 2147483000 plus 1000 bytes would pass the int32
        // maximum, so it throws and the total is left unchanged.
        if (total_ > std::numeric_limits<int32_t>::max() - static_cast<int32_t>(count))
            throw platform::RuntimeError(platform::kOverflow);
        total_ += static_cast<int32_t>(count);
    }
    blockFlag_ = true;
    receiveText_.append(reinterpret_cast<const char*>(receiveBuffer_.data() + arrival.offset), count);
    return {count, arrival.finished, arrival.error};
}

void OverlappedPort::failureReported() {
    // Marks the hang-up as already reported, so TakeLinkDrop does not report it a second time.
    if (device_.hungUp())
        dropReported_ = true;
}

std::string OverlappedPort::TakeLinkDrop() {
    // Empty when the drop was already handed out or the device has not hung up.
    if (dropReported_ || !device_.hungUp())
        return {};
    dropReported_ = true;
    return "Device Error: " + std::to_string(device_.hangUpError());
}

std::string OverlappedPort::systemErrorText(const std::string& label) {
    // Reads the system error at the moment of the call, so callers make it straight after the call
    // that failed.
    return label + std::to_string(platform::lastError());
}

bool OverlappedPort::startOverlapped(Operation operation, bool finishedAtOnce, const char* failLabel) {
    // Cleared first, so a start that fails never leaves the flag set.
    pending_[operation] = false;
    if (finishedAtOnce) {
        // Its result is taken at the next look, which a wake brings as it does for an operation
        // the device's thread finishes.
        platform::dispatcher().wake();
        return true;
    }
    if (platform::lastError() == platform::kErrorIoPending) {
        pending_[operation] = true;
        return true;
    }
    lastError_ = systemErrorText(failLabel);
    return false;
}
