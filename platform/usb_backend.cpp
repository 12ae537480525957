/*
 * Builds Windows-style USB device-interface paths and takes pipe names apart again, so that the
 * backends can name Linux devices the way the system expects. usbInterfacePath() joins vendor and
 * product ids, a sanitised instance text and the class GUID from usbClassGuid(). UsbInterfaceList
 * serves those paths by index and reports either end-of-list or a stored failure through the last
 * error. splitUsbPipeName() reverses the naming used when pipes are opened.
 */
#include "platform/usb_backend.h"

#include <cstdio>

#include "platform/win_error.h"

namespace platform {

std::string usbClassGuid(UsbInterfaceClass interfaceClass) {
    return interfaceClass == UsbInterfaceClass::PrinterClass
               ? "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}"
               : "{c12127c7-8258-4929-8574-4278b946cd69}";
}

std::string usbInterfacePath(uint16_t vendorId, uint16_t productId, const std::string& instance,
                             UsbInterfaceClass interfaceClass) {
    char ids[32];
    // The ids are four lower-case hex digits each: vendor 0x12 with product 0xab gives
    // "vid_0012&pid_00ab".
    std::snprintf(ids, sizeof ids, "vid_%04x&pid_%04x", vendorId, productId);
    std::string safeInstance = instance;
    for (char& c : safeInstance) {
        const auto u = static_cast<unsigned char>(c);
        // For example, an instance "1-2#3" becomes "1-2_3", so the '#' that separates the path's
        // parts cannot appear inside one part.
        if (c == '#' || c == '\\' || c == '/' || u <= ' ' || u >= 0x7f)
            c = '_';
    }
    return std::string("\\\\?\\usb#") + ids + "#" + safeInstance + "#" + usbClassGuid(interfaceClass);
}

UsbInterfaceList::UsbInterfaceList(std::vector<std::string> paths, int failure)
    : paths_(std::move(paths)), failure_(failure) {}

bool UsbInterfaceList::path(int index, std::string& out) const {
    // A stored failure is checked before the index, so every index, 0 included, reports it.
    if (failure_ != 0) {
        setLastError(failure_);
        return false;
    }
    if (index < 0 || static_cast<size_t>(index) >= paths_.size()) {
        setLastError(kErrorNoMoreItems);
        return false;
    }
    out = paths_[static_cast<size_t>(index)];
    return true;
}

bool splitUsbPipeName(const std::string& pipeName, std::string& devicePath, bool& writePipe) {
    const std::string writeSuffix = kUsbWritePipeSuffix;
    const std::string readSuffix = kUsbReadPipeSuffix;
    auto endsWith = [&](const std::string& suffix) {
        // The comparison is strictly longer than the suffix, so a name made of the suffix alone is
        // refused rather than giving an empty device path.
        return pipeName.size() > suffix.size() &&
               pipeName.compare(pipeName.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith(writeSuffix))
        writePipe = true;
    else if (endsWith(readSuffix))
        writePipe = false;
    else
        return false;
    // Both suffixes are seven characters long, so cutting the write suffix's length also removes a
    // read suffix.
    devicePath = pipeName.substr(0, pipeName.size() - writeSuffix.size());
    return true;
}

} // namespace platform
