#pragma once
#include <cstdint>

#include "platform/usb_backend.h"

// What a program fixes about its USB port. The printer utility and the download tool share the
// port and differ only here; each program installs its own with setUsbSettings() at start-up.
struct UsbSettings {
    // The DriverType that InitUSB sets for the printer-class key "USB, P" and for any other key.
    int32_t printerClassDriverType = 2;
    int32_t otherDriverType = 1;
    // The DriverType that reads 512 bytes at a time and lets ReadComm re-arm a running reader.
    int32_t LargeReadType = 2;
    // Look for a device whose path holds one of the known product ids before taking the first
    // interface of the class.
    bool searchByDeviceId = false;
    // Where the device interfaces come from.
    platform::UsbBackendFactory backendFactory = platform::makeUsbBackend;

    static UsbSettings printerUtility();
    static UsbSettings downloadTool();
};

// The settings that ports made without settings of their own take (the printer utility's until a
// program installs others).
const UsbSettings& usbSettings();
void setUsbSettings(const UsbSettings& settings);
