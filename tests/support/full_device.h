#pragma once
#include <string>

namespace testsupport {

// A device that refuses every write for want of space, as /dev/full does. Ports take a lock on
// the node they open, so a test that opens it for a while gets a node of its own in `folder`
// where it may make one (the same device under another name); elsewhere it is /dev/full.
std::string fullDevice(const std::string& folder);

} // namespace testsupport
