/*
 * Reads the settings store's ini files: storeFolder picks the folder, hiveFile names a hive's file
 * in it, and readString and keyExists each load that file anew through ProfileIni on every call.
 * Key paths are compared without regard to case once backslashes at either end are dropped. When
 * no folder can be found the path comes back empty, and every lookup then reports nothing, without
 * touching the file system.
 */
#include "platform/registry.h"

#include <cstdlib>
#include <string_view>

#include "platform/paths.h"
#include "platform/profile_ini.h"
#include "platform/text_util.h"

namespace platform {

namespace {

// Drops leading and trailing backslashes only: "\Software\Maker\" gives "Software\Maker". A path
// made only of backslashes, or an empty one, gives an empty view.
std::string_view withoutEndSeparators(std::string_view keyPath) {
    const size_t first = keyPath.find_first_not_of('\\');
    if (first == std::string_view::npos)
        return {};
    // Since a non-backslash exists at `first`, find_last_not_of cannot return npos here.
    return keyPath.substr(first, keyPath.find_last_not_of('\\') - first + 1);
}

// The name, as written in the file, of the first section that stands for `keyPath`.
std::optional<std::string> sectionOf(const ProfileIni& hive, const std::string& keyPath) {
    // Trimmed once here, so each section name needs only its own trimming. The first matching
    // section wins even when later ones match too.
    const std::string_view wanted = withoutEndSeparators(keyPath);
    for (const std::string& name : hive.sectionNames())
        if (equalsIgnoringCase(withoutEndSeparators(name), wanted))
            return name;
    return std::nullopt;
}

} // namespace

std::string Registry::storeFolder() {
    std::string base;
    // Only an absolute XDG_CONFIG_HOME is used; a relative or empty one falls back to
    // HOME/.config. With neither set, `base` stays empty.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = Paths::join(home, ".config");
    return base.empty() ? base : Paths::join(base, Paths::programName());
}

std::string Registry::hiveFile(RegistryHive hive) {
    const std::string folder = storeFolder();
    if (folder.empty())
        return folder;
    return Paths::join(folder, hive == RegistryHive::LocalMachine ? "machine.ini" : "user-settings.ini");
}

std::optional<std::string> Registry::readString(RegistryHive hive, const std::string& keyPath,
                                                const std::string& valueName) {
    const std::string file = hiveFile(hive);
    if (file.empty())
        return std::nullopt;
    const ProfileIni store(file);
    const auto section = sectionOf(store, keyPath);
    if (!section)
        return std::nullopt;
    // The first value whose name matches wins, so a later duplicate is never read.
    for (auto& [name, value] : store.sectionEntries(*section))
        if (equalsIgnoringCase(name, valueName))
            return std::move(value);
    return std::nullopt;
}

bool Registry::keyExists(RegistryHive hive, const std::string& keyPath) {
    const std::string file = hiveFile(hive);
    if (file.empty())
        return false;
    const std::string wanted(withoutEndSeparators(keyPath));
    for (const std::string& name : ProfileIni(file).sectionNames()) {
        const std::string_view key = withoutEndSeparators(name);
        // The second test finds a key below the wanted one. For wanted "Software\Maker", section
        // "Software\Maker\Product" matches because a backslash sits right after the prefix, while
        // "Software\MakerX" does not.
        if (equalsIgnoringCase(key, wanted) ||
            (key.size() > wanted.size() && key[wanted.size()] == '\\' &&
             equalsIgnoringCase(key.substr(0, wanted.size()), wanted)))
            return true;
    }
    return false;
}

} // namespace platform
