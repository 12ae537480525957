// Fuzz target for devices.ini in the program folder: the input up to its first line feed is a
// stored path, the rest is the whole file, where "$F" stands for the fuzzer's own folder. Every port name must map to a device, vendor ids must
// come once each, and a stored path on a mapped drive or server must stay inside its folder
// whatever ".." it holds.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/device_map.h"
#include "platform/paths.h"

namespace {

using platform::DeviceMap;
using platform::Paths;

const InputFolder& programFolder() {
    static const InputFolder folder("device_map_fuzz", "PELCOR_HOME");
    return folder;
}

bool startsWith(const std::string& text, const std::string& part) {
    return text.compare(0, part.size(), part) == 0;
}

// `host` is `folder` itself or lies below it.
void checkInside(const std::string& host, std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    check(host == folder || startsWith(host, folder == "/" ? folder : folder + "/"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t pathEnd = std::min(input.find('\n'), input.size());
    const std::string stored = input.substr(0, pathEnd);
    std::string file = input.substr(std::min(pathEnd + 1, input.size()));
    const std::string& folder = programFolder().path();
    for (size_t at = file.find("$F"); at != std::string::npos; at = file.find("$F", at + folder.size()))
        file.replace(at, 2, folder);
    programFolder().write("devices.ini", file);

    for (const char* prefix : {"COM", "LPT", "com"})
        for (int n = 1; n <= 9; ++n)
            check(!DeviceMap::deviceFor(prefix + std::to_string(n)).empty());
    check(DeviceMap::deviceFor("COM0").empty() && DeviceMap::deviceFor("LPT").empty());
    check(!DeviceMap::usbPrinterGlob().empty());

    std::vector<uint16_t> ids = DeviceMap::usbVendorIds();
    std::sort(ids.begin(), ids.end());
    check(std::adjacent_find(ids.begin(), ids.end()) == ids.end());

    // Only names that do not climb out through ".." resolve against the file system, so that
    // the folders searched stay the fuzzer's own.
    const std::string drive = DeviceMap::driveFolder('C');
    if (!drive.empty() && startsWith(drive, programFolder().path()))
        checkInside(Paths::toHost("C:" + stored), drive);
    const std::string server = DeviceMap::serverFolder("fs");
    if (!server.empty() && startsWith(server, programFolder().path()))
        checkInside(Paths::toHost("\\\\fs\\" + stored), server);
    return 0;
}
