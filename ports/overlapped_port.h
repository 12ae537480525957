#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/comm_device.h"
#include "platform/comm_timeouts.h"
#include "ports/port_interface.h"
#include "ports/serial_settings.h"

// What the serial and parallel ports share: a comm device used with one overlapped write, read
// and line-event watch, the settings record, the time-outs record, the receive buffer every read
// fills, the fields of the read cycle, and the members that work alike on both.
class OverlappedPort : public PortInterface {
public:
    static constexpr int32_t kReceiveBufferSize = 1024;

    clsDCB* DCB() override { return &dcb_; }
    // Applies the settings record to the open device.
    bool ConfigureComm() override { return dcb_.SetCommState(device_); }

    // Reads the device's time-outs into the record (nothing when the device is not open).
    void GetCommTimeouts();
    // Applies the time-outs record; false when the device is not open or the call fails.
    bool SetCommTimeouts();
    // The fields of the time-outs record; storing one does not apply it (SetCommTimeouts does).
    // All bits set (-1) is the "no interval" value of ReadIntervalTimeout.
    int32_t ReadIntervalTimeout() const { return asSigned(timeouts_.ReadIntervalTimeout); }
    void ReadIntervalTimeout(int32_t ms) { timeouts_.ReadIntervalTimeout = asUnsigned(ms); }
    int32_t ReadTotalTimeoutMultiplier() const { return asSigned(timeouts_.ReadTotalTimeoutMultiplier); }
    void ReadTotalTimeoutMultiplier(int32_t ms) { timeouts_.ReadTotalTimeoutMultiplier = asUnsigned(ms); }
    int32_t ReadTotalTimeoutConstant() const { return asSigned(timeouts_.ReadTotalTimeoutConstant); }
    void ReadTotalTimeoutConstant(int32_t ms) { timeouts_.ReadTotalTimeoutConstant = asUnsigned(ms); }
    int32_t WriteTotalTimeoutMultiplier() const { return asSigned(timeouts_.WriteTotalTimeoutMultiplier); }
    void WriteTotalTimeoutMultiplier(int32_t ms) { timeouts_.WriteTotalTimeoutMultiplier = asUnsigned(ms); }
    int32_t WriteTotalTimeoutConstant() const { return asSigned(timeouts_.WriteTotalTimeoutConstant); }
    void WriteTotalTimeoutConstant(int32_t ms) { timeouts_.WriteTotalTimeoutConstant = asUnsigned(ms); }

    std::string GetError() const { return lastError_; }

    // Clears the last error; false while the write runs. A write that ended with fewer bytes
    // gone than it was given (a device error, the write time-out) leaves "Write Error: <code>"
    // and WriteFailed() true.
    bool WriteIsComplete() override;
    bool WriteFailed() const override { return writeFailed_; }
    // Clears the last error; false while the line-event watch runs.
    bool EventOccurred() override;
    // Returns the receive text and empties it. Once the total has reached the target the
    // cycle ends: the counts go back as the class says (cycleCollected).
    std::string GetReadData() override;
    // Neither port has a reader to stop.
    bool ReadShutdown(int32_t) override { return true; }

    bool BlockIsComplete() override { return blockFlag_; }
    int32_t StopRead() const override { return stopCode_; }
    void StopRead(int32_t code) override { stopCode_ = code; }
    int32_t ReadCount() const override { return target_; }
    void ReadCount(int32_t count) override { target_ = count; }
    int32_t BlockCount() const override { return block_; }
    // Also zeroes the running total; the uncollected text stays.
    void BlockCount(int32_t count) override {
        block_ = count;
        total_ = 0;
    }

    // The device has hung up or gone (the printer was switched off or unplugged): it works
    // again only once the port is opened again.
    bool LinkLost() const override { return device_.hungUp(); }
    // A device that hung up while no read or write reported it: "Device Error: <code>", once.
    std::string TakeLinkDrop() override;

    // The device, for looking at what it was asked (read requests).
    const platform::CommDevice& device() const { return device_; }

protected:
    // The same numbering as the device's operations.
    enum Operation { kWrite = 0, kRead = 1, kEvent = 2 };

    // `className` heads the texts of trapped errors ("clsRS232", "clsLPT").
    explicit OverlappedPort(const char* className) : className_(className) {}

    static int32_t asSigned(uint32_t value) { return static_cast<int32_t>(value); }
    static uint32_t asUnsigned(int32_t value) { return static_cast<uint32_t>(value); }

    // "<class>, <member> Error: ", the heading of a member's trapped error.
    std::string trapHeading(const char* member) const;
    // "<class> <routine> Error: ", the heading of a private routine's trapped error.
    std::string routineTrapHeading(const char* routine) const;

    // Opens the device; "Invalid Handle: <code>" when it cannot.
    bool openDevice(const std::string& name);
    // Applies the time-outs both ports open with: no interval, reads of n bytes end after
    // multiplier * n + constant ms, writes after 100 ms a byte + 3000 ms. False with
    // "Set CommState Error: <code>" when the device refuses them.
    bool applyOpeningTimeouts(uint32_t readMultiplier, uint32_t readConstant);
    // Closes the device, harmless when closed; "<failLabel><code>" when the close fails.
    bool closeDevice(const char* failLabel);

    // Starts one overlapped write of all of `bytes`; "Start Write Error: <code>" when it cannot.
    bool startWriting(const std::string& bytes);
    // Starts a watch for the line events of `lMask` unless one runs; "Start Event Error: <code>"
    // when it cannot.
    bool watchLineEvents(uint32_t lMask);

    enum class ReadStart { Failed, Pending, Finished };
    // Makes a read request of n bytes (at most the buffer) with the pending flag following it:
    // set while it runs, clear otherwise. "Start Read Error: <code>" when it cannot start.
    // `delivered` is the count of a request that finished at once.
    ReadStart requestRead(int32_t n, uint32_t& delivered);
    // A read was started and has not finished yet.
    bool readRunning();
    // Takes in the bytes the current read delivered since the last look (each once): the block
    // flag, the receive text and, when asked, the total. Returns their count and whether the read
    // had finished, both seen at one moment: a read that ends just after a look is seen finished
    // only by a later look, which also takes its last bytes. A finished read's pending flag is
    // cleared; `error` is the code of a device failure that ended it (0 otherwise).
    struct Harvest {
        uint32_t count = 0;
        bool finished = false;
        int error = 0;
    };
    Harvest harvest(bool addToTotal);

    // The start of the receive buffer for a request of n bytes: never more than the buffer
    // holds, and nothing for n below 1.
    std::span<uint8_t> requestBuffer(int64_t n) {
        const int64_t size = n < 0 ? 0 : (n > kReceiveBufferSize ? kReceiveBufferSize : n);
        return std::span<uint8_t>(receiveBuffer_.data(), static_cast<size_t>(size));
    }

    // A read that a failure of the device ended short of its target: the port keeps
    // "Read Error: <code>" and hands the failure out (the report of the drop when the device has
    // hung up). True when that is how the read ended.
    bool endedByDeviceFailure(const Harvest& taken) {
        if (total_ >= target_ || taken.error == 0)
            return false;
        lastError_ = "Read Error: " + std::to_string(taken.error);
        failureReported();
        return true;
    }
    // A failure handed to the caller: when the device has hung up, it is the report of the drop.
    void failureReported();

    // "<label><system error code>", the text of a failed system call.
    static std::string systemErrorText(const std::string& label);

    // Classifies the start of an overlapped operation: finished at once (not pending) or pending
    // (997) is a start; anything else keeps "<failLabel><code>" as the last error. False then.
    bool startOverlapped(Operation operation, bool finishedAtOnce, const char* failLabel);

    // What the class resets when GetReadData ends a cycle.
    virtual void cycleCollected() = 0;

    clsDCB dcb_;
    std::array<bool, 3> pending_{};
    platform::CommTimeouts timeouts_;
    std::string receiveText_;
    int32_t target_ = 0;
    int32_t block_ = 0;
    int32_t total_ = 0;
    bool blockFlag_ = false;
    int32_t stopCode_ = 0;

private:
    const char* className_;
    size_t writeSize_ = 0;    // bytes the outstanding write was given
    bool writeFailed_ = false;
    bool dropReported_ = false; // the device's hang-up was handed to a caller
    std::array<uint8_t, kReceiveBufferSize> receiveBuffer_{};

protected:
    // Declared after the buffer its reads fill, so that it closes (and its I/O thread stops)
    // before the buffer goes.
    platform::CommDevice device_;
};
