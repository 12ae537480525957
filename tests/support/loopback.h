#pragma once
#include <cstdint>
#include <string>

namespace testsupport {

// A TCP server socket on 127.0.0.1 with a port the system chose. Closed on destruction.
class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    uint16_t port() const { return port_; }
    // Waits up to `ms` for a connection; returns its descriptor (the caller closes it) or -1.
    int acceptOne(int ms) const;

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// A blocking connection to 127.0.0.1:`port`, or -1 when it is refused. The caller closes it.
int connectLoopback(uint16_t port);

// A loopback port that was free a moment ago: nothing listens there, so a connection is refused.
uint16_t freeLoopbackPort();

// Writes all of `bytes` to a descriptor (socket or terminal); false when the descriptor fails.
bool writeAll(int fd, const std::string& bytes);

// Reads what arrives on a descriptor within `ms` milliseconds, stopping early once `atLeast`
// bytes are in (0: wait the whole time) or when the peer has closed.
std::string readFor(int fd, int ms, size_t atLeast = 0);

// True when the peer of a socket closes it within `ms` milliseconds; bytes that come first are
// appended to `before` when it is given.
bool waitForPeerClose(int fd, int ms, std::string* before = nullptr);

} // namespace testsupport
