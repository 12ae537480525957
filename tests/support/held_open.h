#pragma once
#include <string>

namespace testsupport {

// Whether a port holds the device at `path` open: ports lock the node they open for themselves.
bool heldOpen(const std::string& path);

} // namespace testsupport
