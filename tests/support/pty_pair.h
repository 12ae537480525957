#pragma once
#include <string>

namespace testsupport {

// A pseudo-terminal pair in raw mode. The port under test opens slavePath(); the test or the
// simulated printer works the master side.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int masterFd() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }

    // Writes all of `bytes` to the master side.
    void writeMaster(const std::string& bytes) const;
    // Reads what arrives at the master within `ms` milliseconds, stopping early once `atLeast`
    // bytes are in (0: wait the whole time).
    std::string readMaster(int ms, size_t atLeast = 0) const;

    // Bytes written to the master that nobody on the slave side has read yet.
    int queuedAtSlave() const;

    // The printer goes away: the master side closes, and the slave side hangs up for whoever
    // holds it open. Whoever served the master must have let it go first.
    void closeMaster();

private:
    int master_ = -1;
    int slaveKeeper_ = -1; // keeps the slave side alive while the port under test is closed
    std::string slavePath_;
};

} // namespace testsupport
