/*
 * Tells what a sub-function's path is: a suffix test for typed ini files, their [QZTYPE] QZ value
 * mapped to a kind, and the list pattern for a folder's file type.
 */
#include "console/printer_entry.h"

#include <array>
#include <utility>

#include "platform/paths.h"
#include "platform/profile_ini.h"
#include "platform/text_util.h"

namespace {

// Keys are upper case because FilePattern upper-cases its argument before comparing.
constexpr std::array<std::pair<const char*, const char*>, 13> kPatterns{{
    {"TXT", "*.txt"},
    {"BMP", "*.bmp"},
    {"LGO", "*.lgo"},
    {"BIN", "*.bin"},
    {"PBT", "*.pbt"},
    {"PBF", "*.pbf"},
    {"PB?", "*.pb?"},
    {"DAT", "*.dat"},
    {"IB1", "*.ib1"},
    {"IB2", "*.ib2"},
    {"INI", "*.ini"},
    {"BRX", "*.brx"},
    {"*", "*.*"},
}};

} // namespace

bool IsTypedIniPath(const std::string& path) {
    // More than four characters are needed, so ".ini" alone is not a typed ini path while "a.ini"
    // is.
    return path.size() > 4 && platform::upperAscii(path.substr(path.size() - 4)) == ".INI";
}

TypedIni ReadTypedIniType(const std::string& file) {
    const platform::ProfileIni ini(platform::Paths::toHost(file));
    const std::string type = ini.getString("QZTYPE", "QZ", "NONE");
    // "NONE" is tested before upper-casing, so a stored "none" ends as Other, not Missing.
    if (type == "NONE")
        return TypedIni::Missing;
    const std::string upper = platform::upperAscii(type);
    if (upper == "CMD")
        return TypedIni::CommandList;
    if (upper == "DEMO")
        return TypedIni::Demo;
    if (upper == "PTRLOAD")
        return TypedIni::PrintersFile;
    return TypedIni::Other;
}

std::optional<std::string> FilePattern(const std::string& fileType) {
    if (fileType.empty())
        return std::string("*.txt");
    const std::string upper = platform::upperAscii(fileType);
    for (const auto& [type, pattern] : kPatterns)
        if (upper == type)
            return std::string(pattern);
    return std::nullopt;
}
