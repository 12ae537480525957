/*
 * Keys are upper-cased once as they are gathered, so NV<n> matches in any case, and emplace keeps
 * the first of any repeated key.
 */
#include "console/readout/definition_lines.h"

#include "platform/text_util.h"

DefinitionLines::DefinitionLines(const platform::ProfileIni& definitionFile) {
    for (auto& [key, value] : definitionFile.sectionEntries("NVRAM"))
        byUpperKey_.emplace(platform::upperAscii(key), std::move(value));
}

std::string DefinitionLines::line(int64_t n) const {
    const auto found = byUpperKey_.find("NV" + std::to_string(n));
    const std::string value = found == byUpperKey_.end() ? "NONE" : found->second;
    return value.substr(0, platform::ProfileIni::kIniBufSize - 1);
}
