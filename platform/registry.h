#pragma once
#include <optional>
#include <string>

namespace platform {

// The settings store that stands in for the system registry: one ini file per hive in the
// program's settings folder, $XDG_CONFIG_HOME/<program>/ (~/.config/<program>/ when the variable
// is unset or not an absolute path), where <program> is the name given to Paths::setProgramName.
//
//   machine.ini        the machine-wide hive; each section is a full key path
//                      ([Software\Maker\Product]) and holds that key's string values
//   user-settings.ini  the window toolkit's per-user settings; sections are
//                      "<application>\<section>" ([Maker\Product\Utility])
//
// Key paths and value names match without regard to case; backslashes at either end of a key
// path do not count. A key exists when its section exists, or the section of a key below it.
// Values are read as the ini reader gives them (trimmed, one pair of enclosing quotes dropped, so
// quotes keep blanks at the ends) and are not cut to any length.
//
// The store is only read: no read creates a folder, a file, a key or a value.
enum class RegistryHive { LocalMachine, UserSettings };

class Registry {
public:
    // The program's settings folder; "" when neither XDG_CONFIG_HOME nor HOME gives one.
    static std::string storeFolder();

    // The ini file of a hive; "" when there is no settings folder.
    static std::string hiveFile(RegistryHive hive);

    // The string value `valueName` of the key; nullopt when the key, the value or the file is
    // missing or cannot be read.
    static std::optional<std::string> readString(RegistryHive hive, const std::string& keyPath,
                                                 const std::string& valueName);

    static bool keyExists(RegistryHive hive, const std::string& keyPath);
};

} // namespace platform
