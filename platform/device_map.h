#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// devices.ini in the program folder: which Linux device stands for each Windows device name.
//
//   [Devices]
//   COM1=/dev/ttyUSB0        default COMn = /dev/ttyS<n-1>
//   LPT1=/dev/usb/lp0        default LPTn = /dev/lp<n-1>
//   USBLP=/dev/usb/lp*       printer-class device nodes (a glob), this default
//   USBVID=0x1234, 0x5678    vendor ids of native-driver devices; empty: the built-in table
//   [Drives]
//   C=/home/me/c             drive letters of stored paths
//
// Every key is optional. The file is read again at each call, so a test or a user can change it
// while a program runs.
class DeviceMap {
public:
    // The device node for "COMn" or "LPTn" (any case); "" for any other name.
    static std::string deviceFor(const std::string& windowsName);

    static std::string usbPrinterGlob();
    static std::vector<uint16_t> usbVendorIds(); // empty when not set

    // The host folder for a drive letter; "" when not mapped.
    static std::string driveFolder(char driveLetter);

    // The path of devices.ini (program folder unless set for tests).
    static std::string iniPath();
};

} // namespace platform
