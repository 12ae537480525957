/*
 * Returns a private character node for the same device as /dev/full inside folder, falling back to
 * /dev/full when stat or mknod fails, as when the node already exists.
 */
#include "tests/support/full_device.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace testsupport {

std::string fullDevice(const std::string& folder) {
    constexpr const char* kSystemNode = "/dev/full";
    struct stat system {};
    if (stat(kSystemNode, &system) != 0)
        return kSystemNode;
    const std::string own = folder + "/full";
    if (mknod(own.c_str(), S_IFCHR | 0666, system.st_rdev) == 0)
        return own;
    return kSystemNode;
}

} // namespace testsupport
