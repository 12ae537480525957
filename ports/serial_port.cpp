/*
 * Drives a COM port through the overlapped base class. Opening checks the name, sets the queues,
 * settings and timeouts, then starts a one-byte read, so a read stays outstanding from then on.
 * ReadIsComplete and DataAvailable each harvest that read and, once it has finished, size and
 * start the next one with StartInput. StartInput marks a read that finished inside the request as
 * pending, so the next harvest takes it in. stopCode_ is the cycle mark: ReadComm sets it to
 * STOP_R_CONTINUE and completion sets it back to STOP_R. Writes purge the output buffer first,
 * while purges and modem lines go straight to the device.
 */
#include "ports/serial_port.h"

#include <algorithm>
#include <cctype>

#include "console_line/console_line_writer.h"
#include "platform/runtime_error.h"
#include "platform/win_error.h"

namespace {

// Queue size handed to setup for both the input and the output queue when opening.
constexpr uint32_t kQueueSize = 1024;

// The whole text as a 16-bit integer: blanks around it and a sign allowed. Anything else is a
// type mismatch, a value beyond 16 bits an overflow.
int16_t toInteger16(const std::string& text) {
    // Only spaces are trimmed, so a tab stays and makes the text a type mismatch; an empty or
    // all-space text has no first position and is refused.
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos)
        throw platform::RuntimeError(platform::kTypeMismatch);
    std::string digits = text.substr(first, last - first + 1);
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.erase(0, 1);
    }
    // A sign with nothing after it, or any non-digit such as an inner space, is a type mismatch.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        throw platform::RuntimeError(platform::kTypeMismatch);
    int32_t value = 0;
    for (const char digit : digits) {
        value = value * 10 + (digit - '0');
        // The loop lets 32768 through so that "-32768" becomes -32768 below, while "32768" fails
        // the check after the sign; stopping at once keeps a long digit string from overflowing
        // the 32-bit sum.
        if (value > 32768)
            throw platform::RuntimeError(platform::kOverflow);
    }
    if (negative)
        value = -value;
    if (value > 32767)
        throw platform::RuntimeError(platform::kOverflow);
    return static_cast<int16_t>(value);
}

} // namespace

int16_t clsRS232::GetNumFromDevname(const std::string& name) {
    try {
        // substr takes what there is, so a name shorter than three characters just fails the
        // compare. "COM" alone leaves an empty rest that throws a type mismatch, caught below with
        // 0 returned. "com 07" gives 7; "COM17" gives 0 with no error text.
        std::string prefix = name.substr(0, 3);
        std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](unsigned char c) { return std::toupper(c); });
        if (prefix == "COM") {
            const int16_t number = toInteger16(name.substr(3));
            if (number >= 1 && number <= 16)
                return number;
        }
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("GetNumFromDevname"));
    }
    return 0;
}

// Used for the steps after openDevice: keeps the text, then closes what was opened.
bool clsRS232::failOpen(const std::string& text) {
    lastError_ = text;
    CloseComm();
    return false;
}

bool clsRS232::OpenComm(const std::string& CommDeviceName) {
    bool result = false;
    try {
        std::string name = CommDeviceName;
        // Only a lowercase trailing "x" marks the adaptor, and it is taken off before the check,
        // so "COM3x" is checked as "COM3".
        adaptor_ = !name.empty() && name.back() == 'x';
        if (adaptor_)
            name.pop_back();
        // This message replaces whatever text GetNumFromDevname left.
        if (GetNumFromDevname(name) == 0) {
            lastError_ = "Invalid Com parameter";
            return false;
        }
        if (!openDevice(name))
            return false;
        lastError_.clear();
        // The counts are reset before the first read, so the idle one-byte read runs against a
        // target of 1.
        target_ = 1;
        block_ = 1;
        total_ = 0;
        receiveText_.clear();
        if (!device_.setup(kQueueSize, kQueueSize))
            return failOpen(systemErrorText("SetupComm Error Function: "));
        pending_ = {};
        // The device's current block is read first, so the fields SetDefaults does not touch keep
        // the device's values.
        if (!dcb_.GetCommState(device_))
            return failOpen(systemErrorText("Get CommState Error: "));
        dcb_.SetDefaults();
        if (!dcb_.SetCommState(device_))
            return failOpen(systemErrorText("Set CommState Error: "));
        if (adaptor_ ? !applyOpeningTimeouts(0, 10) : !applyOpeningTimeouts(1, 3000)) {
            CloseComm();
            return false;
        }
        // The open reports whether that first one-byte read could be started.
        result = StartInput(1);
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("OpenComm"));
    }
    return result;
}

bool clsRS232::CloseComm() { return closeDevice("Error Closing RS232 Comm "); }

bool clsRS232::StartInput(int32_t n) {
    // immediate_ describes only this request, so it is cleared before asking.
    immediate_ = false;
    uint32_t delivered = 0;
    const ReadStart start = requestRead(n, delivered);
    // Any start other than Finished or Pending counts as a failure.
    if (start != ReadStart::Finished)
        return start == ReadStart::Pending;
    // Finished inside the request: harvested at the next poll, as a read that was waited for.
    if (delivered >= 1 || !adaptor_) {
        pending_[kRead] = true;
        immediate_ = true;
        return true;
    }
    lastError_ = systemErrorText("Read Error: ");
    return false;
}

bool clsRS232::ReadIsComplete() {
    bool result = false;
    try {
        lastError_.clear();
        const Harvest taken = harvest(true);
        if (!taken.finished) {
            // A target lowered meanwhile (an image's header tells its length) may be reached by
            // what has come already: the cycle is complete, and the running read is the idle one.
            if (total_ >= target_)
                stopCode_ = STOP_R;
            // After completion stopCode_ stays STOP_R, so polls while the idle read runs keep
            // answering true until ReadComm sets STOP_R_CONTINUE.
            return stopCode_ == STOP_R;
        }
        if (endedByDeviceFailure(taken))
            return true;
        if (total_ < target_) {
            // With target 10 and block 4: at total 3 the remainder is 7, so 4 is asked; at total 8
            // the remainder is 2, so 2. A block of 0 or 1 asks for the whole remainder, and max
            // keeps the request at least 1.
            const int32_t remainder = target_ - total_;
            int32_t n = block_;
            if (block_ < 2 || remainder < block_)
                n = remainder;
            if (!StartInput(std::max(n, 1))) {
                if (!LinkLost())
                    return false; // the next poll asks again
                failureReported();
                return true; // the caller stops instead of asking a dead device again and again
            }
            if (immediate_) {
                blockFlag_ = false;
                immediate_ = false;
            }
            return false;
        }
        // The reply is whole. The idle read after it fails to start on a device that went: the
        // cycle ends all the same, and the device's drop is reported by itself.
        if (!(taken.error == 0 && StartInput(1)) && !LinkLost())
            return false;
        lastError_.clear();
        stopCode_ = STOP_R;
        result = true;
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("ReadIsComplete"));
    }
    return result;
}

bool clsRS232::DataAvailable() {
    bool result = false;
    try {
        lastError_.clear();
        // Only a read marked pending is harvested; with none outstanding nothing can be available.
        if (!pending_[kRead])
            return false;
        const Harvest taken = harvest(true);
        result = taken.count != 0;
        // A device that failed is not asked again: its drop is reported by itself.
        if (!taken.finished || taken.error != 0)
            return result;
        // Same sizing as ReadIsComplete, except that a total past the target asks for a whole
        // block rather than a negative remainder; at total 10 of target 10 the remainder 0 becomes
        // 1.
        int32_t n = block_;
        if (total_ <= target_ && (target_ - total_ < block_ || block_ < 2))
            n = target_ - total_;
        // A next read that cannot start makes the answer false even when this harvest brought
        // bytes.
        if (!StartInput(std::max(n, 1)))
            result = false;
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("DataAvailable"));
        // After an exception the answer falls back to blockFlag_.
        result = blockFlag_;
    }
    return result;
}

bool clsRS232::ReadComm(int32_t) {
    // A block already counted up to the target keeps its text and leaves the cycle mark unchanged.
    if (blockFlag_ && total_ >= target_)
        return true;
    if (!blockFlag_)
        receiveText_.clear();
    // The stop code passed in is ignored; this value tells ReadIsComplete that a cycle is running.
    stopCode_ = STOP_R_CONTINUE;
    return true;
}

void clsRS232::cycleCollected() {
    total_ = 0;
    block_ = 1;
    target_ = 1;
}

bool clsRS232::WriteComm(const std::string& sLine) {
    bool result = false;
    try {
        // The output buffer is cleared before every write, dropping anything still queued from an
        // earlier one.
        if (!device_.purge(platform::CommDevice::kPurgeTxClear)) {
            lastError_ = systemErrorText("Purge Write Buffer Error: ");
            failureReported();
            return false;
        }
        result = startWriting(sLine);
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("WriteComm"));
    }
    return result;
}

bool clsRS232::ConfigureComm() {
    // A closed port gives false with no error text; an open one gives true when the record is
    // applied.
    if (!device_.isOpen() || dcb_.SetCommState(device_))
        return device_.isOpen();
    lastError_ = systemErrorText("Set CommState Error: ");
    DisplayLine(lastError_);
    return false;
}

bool clsRS232::PurgeComm() {
    bool result = false;
    try {
        // The output buffer is purged first; if that fails the input buffer is left as it is.
        if (!device_.purge(platform::CommDevice::kPurgeTxClear)) {
            lastError_ = systemErrorText("Purge Write Buffer Error: ");
            return false;
        }
        if (!device_.purge(platform::CommDevice::kPurgeRxClear)) {
            lastError_ = systemErrorText("Purge Read Buffer Error: ");
            return false;
        }
        result = true;
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("PurgeComm"));
    }
    return result;
}

bool clsRS232::modemLine(uint32_t statusBit) {
    uint32_t status = 0;
    try {
        // A closed port is shown, but the status is still asked for; a failed status call reports
        // every line off.
        if (!device_.isOpen())
            DisplayLine("Device not open");
        if (!device_.modemStatus(status)) {
            DisplayLine("Modem Status Error");
            status = 0;
        }
    } catch (...) {
        lastError_ = platform::trappedErrorText(trapHeading("ModemStatus"));
    }
    // Each line is one bit of the status word, so a status of 0 reports the line off.
    return (status & statusBit) != 0;
}

bool clsRS232::CTS_ON() { return modemLine(platform::CommDevice::kCtsOn); }
bool clsRS232::DSR_ON() { return modemLine(platform::CommDevice::kDsrOn); }
bool clsRS232::RING_ON() { return modemLine(platform::CommDevice::kRingOn); }
bool clsRS232::RLSD_ON() { return modemLine(platform::CommDevice::kRlsdOn); }

