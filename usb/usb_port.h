#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/usb_backend.h"
#include "ports/port_interface.h"
#include "usb/usb_reader.h"
#include "usb/usb_settings.h"

// A USB port: a device interface of the printer class ("USB, P") or of the native driver (any
// other key), written through its write pipe with one blocking write per call and read through
// its read pipe by the reader clsUSBRd, whose blocks collect in the receive text until
// GetReadData takes them.
class clsUSB : public PortInterface {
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
    bool WriteIsComplete() override { return writeComplete_; }
    bool ReadComm(int32_t lReadFlg) override;
    bool ReadIsComplete() override;
    bool BlockIsComplete() override { return dataAvailable_; }
    std::string GetReadData() override;
    bool ReadShutdown(int32_t lType) override;

    bool ReadStopped() override { return readStopped_; }
    void ReadStopped(bool value) override { readStopped_ = value; }
    int32_t StopRead() const override { return stopRead_; }
    void StopRead(int32_t code) override { stopRead_ = code; }
    int32_t ReadPending() const { return readPending_; }
    void ReadPending(int32_t value) { readPending_ = value; }
    int32_t DriverType() const { return driverType_; }
    int32_t NumToGet() const { return readCount_; }
    bool DataAvailable() override { return dataAvailable_; }
    int32_t ReadCount() const override { return readCount_; }
    void ReadCount(int32_t count) override { readCount_ = count; }
    int32_t BlockCount() const override { return blockCount_; }
    void BlockCount(int32_t count) override;
    std::string LastError() const override;
    bool PollDev() override;

    // The force-stop bytes ReadShutdown(4) sends so that the printer answers a blocked read.
    static constexpr const char* kForceStopBytes = "\x1d\x04\x01";
    static constexpr int64_t kShutdownWaitMs = 3000;

private:
    void ReadTH_oRead(int32_t NumRcvd, const std::string& USBData);
    void ReadTH_oReadError(const std::string& error);
    bool MatchDeviceId(const std::string& devicePath) const;
    std::string FindDevice(const std::string& sInterface);
    std::unique_ptr<platform::UsbBackend> makeBackend() const;
    void resetPortState();
    // Stops the reader and lets go of the pipes and the backend.
    void releaseHandles();

    const UsbSettings settings_;
    platform::UsbInterfaceClass interfaceClass_ = platform::UsbInterfaceClass::Native;
    std::unique_ptr<platform::UsbBackend> backend_;
    std::unique_ptr<platform::UsbPipe> writePipe_;
    std::unique_ptr<platform::UsbPipe> readPipe_;

    std::string receiveText_;
    int32_t readCount_ = 1;
    int32_t received_ = 0;
    int32_t blockCount_ = 0;
    int32_t stopRead_ = STOP_R;
    bool readStopped_ = true;
    bool readFailed_ = false; // the cycle ended with a failed read
    bool writeComplete_ = true;
    bool dataAvailable_ = false;
    int32_t readPending_ = 0;
    int32_t driverType_ = 0;

    // Declared last: destroyed first, so that the reader has stopped before the pipes go.
    clsUSBRd ReadTH;
};
