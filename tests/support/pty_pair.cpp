/*
 * Opens a raw-mode pseudo-terminal and keeps a slave descriptor of its own, so the slave side
 * stays alive even when the port under test has it closed. Both descriptors are close-on-exec. The
 * test gets blocking helpers that write every byte to the master and read from it until a deadline
 * or a byte count.
 */
#include "tests/support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {

PtyPair::PtyPair() {
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    // cfmakeraw turns off echo and line editing, so bytes pass both ways unchanged.
    if (openpty(&master_, &slaveKeeper_, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    // A program the test starts opens the port side by its path; it inherits neither end.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slaveKeeper_, F_SETFD, FD_CLOEXEC);
    slavePath_ = name;
}

PtyPair::~PtyPair() {
    if (slaveKeeper_ >= 0)
        close(slaveKeeper_);
    if (master_ >= 0)
        close(master_);
}

void PtyPair::writeMaster(const std::string& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked; the loop resumes at the first byte not yet taken.
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0)
            throw std::runtime_error("pty write failed");
        done += static_cast<size_t>(n);
    }
}

std::string PtyPair::readMaster(int ms, size_t atLeast) const {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(ms);
    std::string got;
    for (;;) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        // Checked before each poll, so atLeast 0 runs to the deadline. With atLeast 5, it returns
        // once 5 or more bytes are in, possibly more from a single read.
        if (left <= 0 || (atLeast > 0 && got.size() >= atLeast))
            return got;
        pollfd p{master_, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the deadline ends the loop.
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace testsupport
