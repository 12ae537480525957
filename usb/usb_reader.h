#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/reader_worker.h"
#include "platform/usb_backend.h"
#include "ports/threaded_read_owner.h"

// The reader of a USB port. A read cycle is a loop of blocking pipe reads; each read runs on the
// reader's worker thread and its result comes back to the main thread, where the loop's state,
// the stop rules and every call into the owning port live. Each read that returns raises oRead;
// a failed read ends the cycle with "Read Error " and the code, which the port is told.
class clsUSBRd {
public:
    explicit clsUSBRd(int32_t largeReadType);

    bool OpenRdThread();
    bool CloseUSBRdThread();
    // Starts one read cycle; the first read begins after this call has returned.
    bool StartRead(int32_t lngWaitNumBytes, int32_t lngBlockCount, platform::UsbPipe* RHandle,
                   ThreadedReadOwner* objVar);
    std::string LastRdError() const { return lastRdError_; }

    // Events to the owner, raised on the main thread.
    std::function<void(int32_t NumRcvd, const std::string& USBData)> oRead;

    static constexpr int32_t kMaxRequest = 1024;        // the read buffer
    static constexpr int32_t kLargeRequest = 512;       // every request under LargeReadType
    static constexpr int64_t kAcknowledgeSilenceMs = 3000;
    static constexpr char kAcknowledge = 0x06;

private:
    struct ReadResult {
        int got = 0;           // bytes read, -1 on failure
        int error = 0;         // system error code of a failure
        std::string data;
        int64_t elapsedMs = 0; // how long the read took
    };

    void ReadUSB();
    void readNext();
    void takeRead(ReadResult result);
    void markOwnerStopped();

    const int32_t largeReadType_;
    platform::ReaderWorker worker_;
    std::string lastRdError_;
    ThreadedReadOwner* owner_ = nullptr;
    platform::UsbPipe* readHandle_ = nullptr;
    int32_t wanted_ = 0;
    int32_t blockSize_ = 0;
    int64_t received_ = 0; // wide: a run that keeps reading may pass what 32 bits hold
    std::string USBData;
};
