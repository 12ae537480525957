/*
 * Builds the two programs' preset settings and keeps one program-wide copy, the printer utility's
 * until setUsbSettings replaces it.
 */
#include "usb/usb_settings.h"

UsbSettings UsbSettings::printerUtility() { return UsbSettings{}; }

// The download tool uses type 1 for every key and for large reads, and searches by device id.
UsbSettings UsbSettings::downloadTool() {
    UsbSettings settings;
    settings.printerClassDriverType = 1;
    settings.otherDriverType = 1;
    settings.LargeReadType = 1;
    settings.searchByDeviceId = true;
    return settings;
}

namespace {
UsbSettings& programSettings() {
    static UsbSettings settings = UsbSettings::printerUtility();
    return settings;
}
} // namespace

const UsbSettings& usbSettings() { return programSettings(); }

void setUsbSettings(const UsbSettings& settings) { programSettings() = settings; }
