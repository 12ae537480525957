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
//   USBVID=0x1234, 04b8      vendor ids of native-driver devices, hexadecimal with or without
//                            0x (as lsusb shows them); empty: the built-in table
//   [Drives]
//   C=/home/me/c             drive letters of stored paths
//   \\fileserver=/mnt/fs     servers of "\\server\share\..." paths
//
// Every key is optional. The file is read again at each call, so a test or a user can change it
// while a program runs.
class DeviceMap {
public:
    // The device node for "COMn" or "LPTn" (any case); "" for any other name.
    static std::string deviceFor(const std::string& windowsName);

    static std::string usbPrinterGlob();
    static std::vector<uint16_t> usbVendorIds(); // empty when not set; bad entries skipped

    // The host folder for a drive letter; "" when not mapped.
    static std::string driveFolder(char driveLetter);

    // The host folder for the server of a "\\server\share" path (key "\\server"); "" when not mapped.
    static std::string serverFolder(const std::string& server);

    // The path of devices.ini: the program folder (see Paths::programFolder) and "devices.ini".
    static std::string iniPath();
};

} // namespace platform
