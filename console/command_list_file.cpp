#include "console/command_list_file.h"

#include <array>
#include <cstdint>

#include "platform/profile_ini.h"
#include "script/parameter_splitter.h"

namespace {

constexpr char kFieldSeparator = ',';

// A field as the splitter gives it back: without its leading blanks (a field of blanks only
// comes back empty).
std::string withoutLeadingBlanks(const std::string& field) {
    const size_t first = field.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : field.substr(first);
}

// The count is the last field of the value, so the ini reader trims its trailing blanks too.
std::string withoutTrailingBlanks(std::string field) {
    const size_t last = field.find_last_not_of(" \t");
    field.erase(last == std::string::npos ? 0 : last + 1);
    return field;
}

} // namespace

std::string commandEntryKey(int number) { return "CA" + std::to_string(number); }

std::string commandEntryValue(const CommandListEntry& entry) {
    return entry.description + ", " + entry.command + ", " + entry.inCount;
}

bool storedValueMissing(const std::string& value) {
    return value.empty() || value.size() == std::char_traits<char>::length(kMissingValue);
}

bool entryReadsBack(const CommandListEntry& entry) {
    const std::string stored = platform::ProfileIni::readBack(commandEntryValue(entry));
    if (storedValueMissing(stored))
        return false;
    const std::array<std::string, 3> expected = {
        withoutLeadingBlanks(entry.description),
        withoutLeadingBlanks(entry.command),
        withoutTrailingBlanks(withoutLeadingBlanks(entry.inCount)),
    };
    for (int field = 1; field <= 3; ++field) {
        if (!GetParameter(field, kFieldSeparator, false, stored) ||
            ParamResult != expected[static_cast<size_t>(field - 1)])
            return false;
    }
    return true;
}
