#pragma once
#include <string>

namespace platform {

// Replaces the content of the file at `path` with `bytes` in one step: the bytes go to a new file
// in the same folder, which is then renamed over the old one. Either the whole new content is in
// place or the old file is untouched. A symbolic link is followed, so the file it names changes.
// An existing file keeps its permission bits; a new one gets the usual ones (0666 less umask).
// False when any step fails; no temporary file is left behind.
bool replaceFileContents(const std::string& path, const std::string& bytes);

} // namespace platform
