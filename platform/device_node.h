#pragma once
#include <sys/stat.h>

#include <chrono>

namespace platform {

// How often an open device node is looked at: a node that is removed (a printer unplugged) does
// not always say so through a hang-up.
inline constexpr std::chrono::milliseconds kNodeRecheck{500};

// Whether the node open on `fd` has been removed from the file system.
inline bool nodeUnlinked(int fd) {
    struct stat node {};
    return ::fstat(fd, &node) == 0 && node.st_nlink == 0;
}

} // namespace platform
