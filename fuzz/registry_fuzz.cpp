// Fuzz target for the settings store: the input is the whole machine hive. Every key the hive
// has a section for must exist, and so must each key above it; the values of the hive's first
// key must read as the ini reader lists them; and no read may create anything.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/profile_ini.h"
#include "platform/registry.h"
#include "platform/text_util.h"

namespace {

using platform::Registry;
using platform::RegistryHive;

// Sections looked at per input, so that a hive of many short lines stays quick.
constexpr size_t kLookedAt = 32;

const InputFolder& configFolder() {
    static const InputFolder folder("registry_fuzz", "XDG_CONFIG_HOME");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    configFolder().write("pelcor/machine.ini", std::string(reinterpret_cast<const char*>(data), size));
    const platform::ProfileIni hive(Registry::hiveFile(RegistryHive::LocalMachine));
    check(hive.path() == configFolder().file("pelcor/machine.ini"));

    const auto names = hive.sectionNames();
    for (size_t i = 0; i < names.size() && i < kLookedAt; ++i) {
        const std::string& name = names[i];
        check(Registry::keyExists(RegistryHive::LocalMachine, name));
        for (size_t slash = name.find('\\', name.find_first_not_of('\\')); slash != std::string::npos; slash = name.find('\\', slash + 1))
            check(Registry::keyExists(RegistryHive::LocalMachine, name.substr(0, slash)));
    }
    if (!names.empty()) {
        const auto entries = hive.sectionEntries(names.front());
        for (size_t i = 0; i < entries.size() && i < kLookedAt; ++i) {
            const auto first = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
                return platform::equalsIgnoringCase(entry.first, entries[i].first);
            });
            check(Registry::readString(RegistryHive::LocalMachine, names.front(), entries[i].first) ==
                  first->second);
        }
    }

    check(!Registry::readString(RegistryHive::UserSettings, names.empty() ? "" : names.front(), "x"));
    check(!std::filesystem::exists(configFolder().file("pelcor/user-settings.ini")));
    return 0;
}
