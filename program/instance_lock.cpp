/*
 * Takes a non-blocking exclusive flock on a per-user lock file and keeps the descriptor open for
 * the object's lifetime. The lock lasts as long as that descriptor stays open.
 */
#include "program/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "console_line/run_exit.h"

InstanceLock::InstanceLock(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Only EWOULDBLOCK means another instance holds the lock; any other flock failure, like a
        // failed open, leaves otherInstance_ false.
        otherInstance_ = errno == EWOULDBLOCK;
        ::close(fd);
        return;
    }
    fd_ = fd;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::string InstanceLock::defaultPath(const std::string& program) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return std::string(runtime) + "/" + program + ".lock";
    return "/tmp/" + program + "-" + std::to_string(::getuid()) + ".lock";
}

int SecondInstanceStatus(const std::string& program, bool jobGiven) {
    std::fprintf(stderr, "%s: already running\n", program.c_str());
    return jobGiven ? static_cast<int>(RunExit::AlreadyRunning) : 0;
}
