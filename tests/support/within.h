#pragma once
#include <functional>

namespace testsupport {

// Looks every 20 ms until `done` holds, in real time; false when it still does not after `ms`.
// For conditions another process or thread brings about.
bool within(int ms, const std::function<bool()>& done);

} // namespace testsupport
