#include "tests/support/held_open.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testsupport {

bool heldOpen(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

} // namespace testsupport
