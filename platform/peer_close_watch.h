#pragma once
#include <atomic>
#include <cstdint>

#include "platform/tcp_socket.h"

namespace platform {

// A blocking wait for the peer of a connected stream socket to close or reset it, for a reader's
// worker thread. It only looks: bytes that arrive stay in the socket for the next receive.
//
// One watch serves every idle spell of a reader, one wait at a time. The caller numbers the
// spells in increasing order and hands the number to wait() and wake(): wake(spell) ends the
// wait of that spell, from any thread. A wake that comes before its wait has begun is kept, so
// that wait returns at once: a wake is never lost to the moment the wait starts, nor to the wait
// of an earlier spell that it overtook. A wake that comes after its wait has ended otherwise (the
// peer closed) ends no later spell's wait.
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

    // Blocks until one of the outcomes.
    Outcome wait(SocketHandle socket, uint64_t spell);
    void wake(uint64_t spell);

private:
    void signal(); // makes the wake-up descriptor readable

    int wakeFd_ = -1;
    std::atomic<uint64_t> wokenSpell_{0}; // the latest spell a wake was meant for
};

} // namespace platform
