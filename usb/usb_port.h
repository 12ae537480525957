#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/usb_backend.h"
#include "ports/threaded_port.h"
#include "usb/usb_reader.h"
#include "usb/usb_settings.h"

// A USB port: a device interface of the printer class ("USB, P") or of the native driver (any
// other key), written through its write pipe with one blocking write per call and read through
// its read pipe by the reader clsUSBRd, whose blocks collect in the receive text until
// GetReadData takes them. Writes and the stop of the reader are bounded: a write the device does
// not take in time fails with its error, so the engine's failed-write path runs.
class clsUSB : public ThreadedPort {
public:
    clsUSB(); // the program's settings (usbSettings())
    explicit clsUSB(UsbSettings settings);
    ~clsUSB() override;
    clsUSB(const clsUSB&) = delete;
    clsUSB& operator=(const clsUSB&) = delete;

    // The port's own error text (LastError prefers the reader's).
    std::string& mstrUSBError = lastError_;

    void InitUSB(const std::string& sType);

    bool OpenComm(const std::string& sInterface) override;
    bool CloseComm() override;
    bool WriteComm(const std::string& sLine) override;
    int32_t NumToGet() const { return readCount_; }
    // The reader keeps the text of a failed read itself (LastError prefers it); the cycle ends.
    void ReaderError(const std::string&) override;
    // The device has hung up or gone (a printer-class node whose printer was unplugged).
    bool LinkLost() const override { return writePipe_ && writePipe_->hungUp(); }
    // A device lost while no write or read reported it: "Device Error: 1167", once.
    std::string TakeLinkDrop() override;
    std::string LastError() const override;
    bool PollDev() override;
    // A read under way may wait for the printer for a long time: the reader is stopped at once
    // and the read pipe opened afresh, so that the port can be switched off or read again.
    void CancelRead() override;

private:
    bool startReader() override;
    bool MatchDeviceId(const std::string& devicePath) const;
    std::string FindDevice(const std::string& sInterface);
    std::unique_ptr<platform::UsbBackend> makeBackend() const;
    void resetPortState();
    // Stops the reader and lets go of the pipes and the backend.
    void releaseHandles();

    // A failure handed to the caller: when the device is lost, it is the report of the loss.
    void failureReported();

    const UsbSettings settings_;
    bool dropReported_ = false; // the device's loss was handed to a caller
    platform::UsbInterfaceClass interfaceClass_ = platform::UsbInterfaceClass::Native;
    std::unique_ptr<platform::UsbBackend> backend_;
    // Shared with a write that is under way: a write that waits for room serves the event loop,
    // where the port may be closed.
    std::shared_ptr<platform::UsbPipe> writePipe_;
    std::unique_ptr<platform::UsbPipe> readPipe_;
    std::string devicePath_; // of the open device
    uint64_t openings_ = 0;  // moves on whenever the pipes are let go of

    // Declared last: destroyed first, so that the reader has stopped before the pipes go.
    clsUSBRd ReadTH;
};
