/*
 * Chooses the backend for an interface class: the printer class gets device nodes matched by a
 * pattern from DeviceMap, and the native class gets a libusb backend limited to a list of vendor
 * ids.
 */
#include "platform/device_map.h"
#include "platform/usb_backend.h"
#include "platform/usb_native_backend.h"
#include "platform/usb_printer_class_backend.h"

namespace platform {

std::vector<uint16_t> defaultNativeVendorIds() { return {0x1f7e}; }

std::unique_ptr<UsbBackend> makeUsbBackend(UsbInterfaceClass interfaceClass) {
    if (interfaceClass == UsbInterfaceClass::PrinterClass)
        return std::make_unique<UsbPrinterClassBackend>(DeviceMap::usbPrinterGlob());
    std::vector<uint16_t> vendorIds = DeviceMap::usbVendorIds();
    // An empty vendor list from DeviceMap falls back to the built-in default rather than matching
    // no device.
    if (vendorIds.empty())
        vendorIds = defaultNativeVendorIds();
    return std::make_unique<UsbNativeBackend>(std::move(vendorIds));
}

} // namespace platform
