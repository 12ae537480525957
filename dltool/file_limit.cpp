/*
 * Holds an optional folder limit and tests host paths against it by comparing their weakly
 * canonical forms; FileWithinLimit gives true until LimitFilesToFolder sets a folder.
 */
#include "dltool/file_limit.h"

#include <filesystem>

namespace {

std::optional<std::filesystem::path> limit;

} // namespace

void LimitFilesToFolder(std::optional<std::string> folder) {
    // The old limit is cleared first, so passing no folder lifts any earlier limit.
    limit.reset();
    if (folder)
        limit = std::filesystem::weakly_canonical(*folder);
}

bool FileWithinLimit(const std::string& hostPath) {
    if (!limit)
        return true;
    std::error_code error;
    const std::filesystem::path path = std::filesystem::weakly_canonical(hostPath, error);
    // A path whose canonical form cannot be worked out counts as outside the limit.
    if (error)
        return false;
    // A path on another root gives an empty result, and one above the folder starts with "..", so
    // both are outside; the folder itself gives "." and counts as inside.
    const std::filesystem::path inside = path.lexically_relative(*limit);
    return !inside.empty() && *inside.begin() != "..";
}
