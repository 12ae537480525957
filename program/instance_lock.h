#pragma once
#include <string>

// The one-instance rule of a program: the first instance holds an exclusive lock on a lock file
// for as long as it runs; a second instance finds the lock taken and ends without showing
// anything (SecondInstanceStatus). The lock goes with the process, however it ends.
class InstanceLock {
public:
    // Tries to take the lock on `path` (the file is created when missing).
    explicit InstanceLock(const std::string& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Another instance holds the lock. A lock file that cannot be made at all stops nobody: the
    // rule is then not enforced.
    bool otherInstanceRuns() const { return otherInstance_; }

    // The lock file of `program` for the user: in $XDG_RUNTIME_DIR when it is set, else in the
    // system's temporary folder with the user id in its name.
    static std::string defaultPath(const std::string& program);

private:
    int fd_ = -1;
    bool otherInstance_ = false;
};

// How a second instance ends: "<program>: already running" on standard error, and the status
// RunExit::AlreadyRunning when it was given a job (which it then does not do), 0 otherwise.
int SecondInstanceStatus(const std::string& program, bool jobGiven);
