#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "platform/profile_ini.h"

// The definition lines [NVRAM] NV1, NV2, ... of a definition file, taken from the file once.
// Each line reads as ProfileIni::getString reads it (key names without regard to case, the
// first one wins, the value trimmed, one pair of quotes dropped, cut to 149 characters), with
// "NONE" for a line that is not there. Reading the file again for each of 999 lines would make
// a read-out's time grow with the square of its length.
class DefinitionLines {
public:
    explicit DefinitionLines(const platform::ProfileIni& definitionFile);

    // The value of NV<n>, or "NONE".
    std::string line(int64_t n) const;

private:
    std::map<std::string, std::string> byUpperKey_;
};
