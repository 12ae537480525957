#pragma once
#include "platform/tcp_socket.h"

namespace platform {

// A blocking wait for the peer of a connected stream socket to close or reset it, for a reader's
// worker thread while its link is idle. It only looks: bytes that arrive meanwhile do not end the
// wait and stay in the socket for the next receive.
//
// wake() ends the wait from any thread. A wake that comes before the wait has begun is kept, so
// the next wait returns at once: a wake is never lost to the moment the wait starts.
class PeerCloseWatch {
public:
    // Throws std::system_error when no wake-up descriptor can be made.
    PeerCloseWatch();
    ~PeerCloseWatch();
    PeerCloseWatch(const PeerCloseWatch&) = delete;
    PeerCloseWatch& operator=(const PeerCloseWatch&) = delete;

    enum class Outcome {
        PeerClosed, // the peer closed or reset the connection
        Woken,      // wake() ended the wait
        Failed,     // the socket cannot be watched (not open)
    };

    // Blocks until one of the outcomes. A wake that ends the wait is used up by it.
    Outcome wait(SocketHandle socket) const;
    void wake() const;

private:
    int wakeFd_ = -1;
};

} // namespace platform
