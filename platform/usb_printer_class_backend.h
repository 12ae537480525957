#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/usb_backend.h"

namespace platform {

// USB printer-class devices as the kernel's printer device nodes (/dev/usb/lp*), read and written
// directly. Each node that the glob finds is one interface; its vendor and product ids and serial
// number come from sysfs (<sysfsRoot>/<node name>/device/..) where the node has them, else the ids
// are 0000 and the node name stands for the serial. Both pipes of one interface share the node's
// one descriptor, since the kernel driver lets a node be opened only once.
class UsbPrinterClassBackend : public UsbBackend {
public:
    explicit UsbPrinterClassBackend(std::string nodeGlob, UsbPipeTimes times = {},
                                    std::string sysfsRoot = "/sys/class/usbmisc");

    UsbInterfaceList interfaces() override;
    std::unique_ptr<UsbPipe> openPipe(const std::string& pipeName) override;

    struct Node; // one open device node

private:
    // The nodes present now with their device paths, in the glob's order.
    std::vector<std::pair<std::string, std::string>> nodesAndPaths() const;
    std::string pathFor(const std::string& node) const;

    std::string nodeGlob_;
    UsbPipeTimes times_;
    std::string sysfsRoot_;
    std::map<std::string, std::weak_ptr<Node>> openNodes_;
};

} // namespace platform
