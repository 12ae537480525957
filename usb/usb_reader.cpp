/*
 * Runs a USB read cycle as a chain of single reads. StartRead records the target byte count, block
 * size, pipe and owner, then schedules ReadUSB on the worker. Each readNext hands one blocking
 * pipe read to the worker, and takeRead handles its result on the main thread before asking for
 * the next. The counters wanted_, received_ and blockSize_ are shared by these steps; OpenRdThread
 * clears them and starts the worker.
 */
#include "usb/usb_reader.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/runtime_error.h"
#include "platform/win_error.h"
#include "ports/port_interface.h"

clsUSBRd::clsUSBRd(int32_t largeReadType)
    : largeReadType_(largeReadType), worker_([this] {
          if (readHandle_)
              readHandle_->cancel();
      }) {}

bool clsUSBRd::OpenRdThread() {
    try {
        readHandle_ = nullptr;
        wanted_ = 0;
        blockSize_ = 0;
        received_ = 0;
        USBData.clear();
        worker_.start();
        return true;
    } catch (...) {
        lastRdError_ = platform::trappedErrorText("clsUSBRd, OpenRdThread Error: ");
        return false;
    }
}

bool clsUSBRd::CloseUSBRdThread() {
    try {
        lastRdError_.clear();
        worker_.stop();
        // The pipe is forgotten only after the worker has stopped, so the cancel callback has no
        // pipe left to reach.
        readHandle_ = nullptr;
        return true;
    } catch (...) {
        lastRdError_ = platform::trappedErrorText("clsUSBRd, CloseRdThread Error: ");
        return false;
    }
}

bool clsUSBRd::StartRead(int32_t lngWaitNumBytes, int32_t lngBlockCount,
                         platform::UsbPipe* RHandle, ThreadedReadOwner* objVar) {
    try {
        wanted_ = lngWaitNumBytes;
        blockSize_ = lngBlockCount;
        readHandle_ = RHandle;
        owner_ = objVar;
        // Every cycle counts from 0: a count left over from a failed or forced end would
        // otherwise end the new cycle before it reads anything.
        received_ = 0;
        worker_.schedule([this] { ReadUSB(); });
        return true;
    } catch (...) {
        lastRdError_ = platform::trappedErrorText("clsUSBRd, StartRead Error: ");
        return false;
    }
}

void clsUSBRd::ReadUSB() {
    // A new cycle starts with neither the data nor the error of the last one.
    USBData.clear();
    lastRdError_.clear();
    readNext();
}

void clsUSBRd::markOwnerStopped() {
    if (owner_)
        owner_->ReadStopped(true);
}

void clsUSBRd::readNext() {
    try {
        if (received_ >= wanted_) {
            markOwnerStopped();
            return;
        }
        // The request is the block size, cut to what is still wanted: with wanted_ 100, blockSize_
        // 64 and received_ 64 it is 36. A zero block size gives 0, which becomes 1. Under the
        // large-read type it is 512, and the clamp keeps it within 1 to 1024, the read buffer.
        int32_t request = blockSize_;
        if (wanted_ - received_ < blockSize_)
            request = static_cast<int32_t>(wanted_ - received_);
        if (request == 0)
            request = 1;
        if (owner_->DriverType() == largeReadType_)
            request = kLargeRequest;
        request = std::clamp(request, 1, kMaxRequest);

        worker_.run(
            [pipe = readHandle_, request] {
                ReadResult result;
                result.data.resize(static_cast<size_t>(request));
                const int64_t start = platform::clock().nowMs();
                if (pipe) {
                    result.got = pipe->read(result.data.data(), request);
                    if (result.got < 0)
                        result.error = platform::lastError();
                } else {
                    result.got = -1;
                    result.error = platform::kErrorInvalidHandle;
                }
                result.elapsedMs = platform::clock().nowMs() - start;
                return result;
            },
            [this](ReadResult result) { takeRead(std::move(result)); });
    } catch (...) {
        lastRdError_ = platform::trappedErrorText("clsUSBRd, ReadUSB Error: ");
        markOwnerStopped();
    }
}

void clsUSBRd::takeRead(ReadResult result) {
    try {
        if (result.got < 0) {
            lastRdError_ = "Read Error " + std::to_string(result.error);
            // Setting the count to the target makes the cycle count as done.
            received_ = wanted_;
            if (owner_)
                owner_->ReaderError(lastRdError_);
            markOwnerStopped();
            return;
        }

        int32_t got = result.got;
        if (got > 0) {
            if (owner_->ReadPending() == 2) {
                // A re-arm request: this block is the first of the new count.
                owner_->ReadPending(1);
                wanted_ = owner_->ReadCount();
                received_ = 0;
            }
            USBData.assign(result.data, 0, static_cast<size_t>(got));
            received_ += got;
        } else if (owner_->StopRead() == STOP_R_CONTINUE &&
                   result.elapsedMs > kAcknowledgeSilenceMs) {
            // The printer stayed silent: answer for it with an acknowledge.
            got = 1;
            received_ += 1;
            USBData.assign(1, kAcknowledge);
        }

        bool goOn = true;
        // The owner's stop rule decides what follows: STOP_R drops the target and stops; the
        // counting rules refresh the target from ReadCount while short of it and stop once it is
        // met; any other value stops and ends the loop.
        switch (owner_->StopRead()) {
        case STOP_R:
            wanted_ = 0;
            received_ = 0;
            blockSize_ = 0;
            markOwnerStopped();
            break;
        case STOP_R_NUM:
        case STOP_R_CONTINUE:
            if (received_ < wanted_) {
                wanted_ = owner_->ReadCount();
            } else {
                received_ = 0;
                blockSize_ = 0;
                wanted_ = 0;
                markOwnerStopped();
            }
            break;
        default:
            markOwnerStopped();
            goOn = false;
            break;
        }
        if (received_ >= wanted_)
            received_ = 0;

        // oRead gets the block even when the cycle has just stopped, and before the next read is
        // asked for.
        if (oRead)
            oRead(got, USBData);
        // For STOP_R and a met target goOn stays true, so readNext finds 0 of 0 wanted and reports
        // the stop once more.
        if (goOn)
            readNext();
    } catch (...) {
        lastRdError_ = platform::trappedErrorText("clsUSBRd, ReadUSB Error: ");
        markOwnerStopped();
    }
}
