#pragma once
#include <sys/types.h>

#include <string>

namespace testsupport {

// Whether a port holds the device at `path` open: ports lock the node they open for themselves.
bool heldOpen(const std::string& path);

// Whether process `pid` holds the device node `path` open, locked or not.
bool holdsOpen(pid_t pid, const std::string& path);

} // namespace testsupport
