#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/usb_backend.h"

namespace platform {

// Native-driver devices through libusb: every device of the given vendor ids that has a
// vendor-specific interface with a bulk OUT and a bulk IN endpoint is one interface. Its path
// names the device's bus and ports ("\\?\usb#vid_1f7e&pid_0420#1-4.2#{...}"). Opening a pipe
// claims the interface with the kernel driver detached (given back on release); both pipes of an
// interface share the claim, writes go to the bulk OUT endpoint and reads come from bulk IN.
class UsbNativeBackend : public UsbBackend {
public:
    explicit UsbNativeBackend(std::vector<uint16_t> vendorIds, UsbPipeTimes times = {});
    ~UsbNativeBackend() override;

    UsbInterfaceList interfaces() override;
    std::unique_ptr<UsbPipe> openPipe(const std::string& pipeName) override;

    struct Context;      // the library session
    struct Claim;        // one claimed interface
    struct Interface;    // one interface found by enumeration

private:
    // Walks the matching interfaces; `visit` answers true to stop the walk. False with
    // lastError() when the device list cannot be read.
    template <typename Visit>
    bool forEachInterface(Visit visit);

    std::vector<uint16_t> vendorIds_;
    UsbPipeTimes times_;
    std::shared_ptr<Context> context_;
    std::map<std::string, std::weak_ptr<Claim>> claims_;
};

// The system error code for a libusb error.
int winErrorFromLibusb(int libusbError);

} // namespace platform
