/*
 * Probes device nodes from outside: one tries the port's exclusive lock, the other scans a
 * process's descriptors.
 */
#include "tests/support/held_open.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace testsupport {

bool heldOpen(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // True when the non-blocking exclusive lock is refused; a lock obtained here is dropped at
    // once.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

bool holdsOpen(pid_t pid, const std::string& path) {
    std::error_code error;
    // Errors are captured, not thrown, so an unknown pid gives false.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError) == path)
            return true;
    }
    return false;
}

} // namespace testsupport
