/*
 * Maps Windows device names, drive letters and servers to host paths by reading devices.ini
 * through ProfileIni on every call. Ports and the printer glob fall back to fixed defaults;
 * deviceFor checks the name before it looks anything up.
 */
#include "platform/device_map.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/paths.h"
#include "platform/profile_ini.h"
#include "platform/text_util.h"

namespace platform {

namespace {

// Device paths and id lists may be longer than the programs' own 150-character values.
constexpr size_t kLongValue = 4096;

std::string setting(const std::string& section, const std::string& key) {
    return ProfileIni(DeviceMap::iniPath()).getString(section, key, "", kLongValue);
}

// The n of "COMn"/"LPTn" after the prefix: decimal, at least 1, no leading zero; 0 when not.
unsigned portNumber(std::string_view digits) {
    // Example: "3" gives 3, while "03", "3x" and a number too large for unsigned all give 0.
    unsigned number = 0;
    if (digits.empty() || digits.front() == '0')
        return 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return (error == std::errc() && end == digits.data() + digits.size()) ? number : 0;
}

} // namespace

std::string DeviceMap::iniPath() {
    return Paths::join(Paths::programFolder(), "devices.ini");
}

std::string DeviceMap::deviceFor(const std::string& windowsName) {
    const std::string name = upperAscii(windowsName);
    // A name shorter than three characters gives a shorter prefix and fails the check.
    const std::string prefix = name.substr(0, 3);
    if (prefix != "COM" && prefix != "LPT")
        return {};
    const unsigned number = portNumber(std::string_view(name).substr(3));
    if (number == 0)
        return {};
    // The key is the upper-cased name, so "com3" and "COM3" read the same entry.
    const std::string mapped = setting("Devices", name);
    if (!mapped.empty())
        return mapped;
    const std::string node = prefix == "COM" ? "/dev/ttyS" : "/dev/lp";
    // Host numbering starts at 0: COM3 becomes /dev/ttyS2.
    return node + std::to_string(number - 1);
}

std::string DeviceMap::usbPrinterGlob() {
    const std::string mapped = setting("Devices", "USBLP");
    return mapped.empty() ? "/dev/usb/lp*" : mapped;
}

// Example: "0x1234, 04b8, zz, 1234" gives 0x1234 and 0x04b8. "zz" fails to parse and the repeat is
// dropped; a bare "0x" keeps its prefix and fails too.
std::vector<uint16_t> DeviceMap::usbVendorIds() {
    std::vector<uint16_t> ids;
    const std::string list = setting("Devices", "USBVID");
    std::string_view rest = list;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view item = trimBlanks(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X'))
            item.remove_prefix(2);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value, 16);
        if (item.empty() || error != std::errc() || end != item.data() + item.size() || value > 0xFFFF)
            continue;
        if (std::find(ids.begin(), ids.end(), value) == ids.end())
            ids.push_back(static_cast<uint16_t>(value));
    }
    return ids;
}

std::string DeviceMap::driveFolder(char driveLetter) {
    // Lower-case letters are looked up as upper case; anything outside A to Z gives "".
    const std::string letter = upperAscii(std::string(1, driveLetter));
    if (letter[0] < 'A' || letter[0] > 'Z')
        return {};
    return setting("Drives", letter);
}

std::string DeviceMap::serverFolder(const std::string& server) {
    if (server.empty())
        return {};
    // The key is two backslashes followed by the server: server "fs" is looked up as \\fs under
    // [Drives].
    return setting("Drives", "\\\\" + server);
}

} // namespace platform
