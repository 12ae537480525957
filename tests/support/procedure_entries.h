#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The size of one procedure entry: every std::function has it, whatever its signature.
inline constexpr size_t kProcedureEntrySize = sizeof(std::function<void()>);

// The names of the entries that are empty, from a list of (name, installed).
inline std::vector<std::string> emptyEntries(
    std::initializer_list<std::pair<const char*, bool>> entries) {
    std::vector<std::string> empty;
    for (const auto& [name, installed] : entries)
        if (!installed)
            empty.emplace_back(name);
    return empty;
}

} // namespace testsupport
