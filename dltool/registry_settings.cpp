/*
 * Reads registry values below "Software\" in the machine hive, and the per-user debug settings. An
 * unsupported root or a failed read gives kRegistryMissing or false instead of throwing.
 */
#include "dltool/registry_settings.h"

#include "dltool/display.h"
#include "platform/registry.h"

namespace {

using platform::Registry;
using platform::RegistryHive;

std::string machineKey(const std::string& keyPath) {
    return "Software\\" + keyPath;
}

} // namespace

std::string GetRegString(int16_t root, const std::string& keyPath, const std::string& valueName) {
    // Any other root answers missing without touching the registry.
    if (root != kMachineSettingsRoot)
        return kRegistryMissing;
    try {
        // An absent value becomes kRegistryMissing, while an empty value comes back as "".
        return Registry::readString(RegistryHive::LocalMachine, machineKey(keyPath), valueName)
            .value_or(kRegistryMissing);
    } catch (...) {
        return kRegistryMissing;
    }
}

bool RegKeyExists(int16_t root, const std::string& keyPath) {
    if (root != kMachineSettingsRoot)
        return false;
    try {
        return Registry::keyExists(RegistryHive::LocalMachine, machineKey(keyPath));
    } catch (...) {
        return false;
    }
}

void ShowDebugSettings() {
    // Reads the user hive directly, so a missing value shows an empty line rather than
    // kRegistryMissing.
    for (const char* name : {"KELVORComm", "KELVORMode", "KELVORStatus"})
        Display(Registry::readString(RegistryHive::UserSettings, "Brelat\\Tallyqo\\Utility", name).value_or(""));
}
