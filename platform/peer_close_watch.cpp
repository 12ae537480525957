#include "platform/peer_close_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace platform {

PeerCloseWatch::PeerCloseWatch() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "peer close watch");
}

PeerCloseWatch::~PeerCloseWatch() { ::close(wakeFd_); }

PeerCloseWatch::Outcome PeerCloseWatch::wait(SocketHandle socket) const {
    // POLLIN is not asked for on the socket, so arriving bytes leave the wait alone; POLLHUP
    // and POLLERR (a reset) are reported whether asked for or not.
    if (socket == kInvalidSocket)
        return Outcome::Failed; // poll() would pass over it and wait for the wake alone
    pollfd looks[2] = {{socket, POLLRDHUP, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        if (::poll(looks, 2, -1) >= 0)
            break;
        if (errno != EINTR)
            return Outcome::Failed;
    }
    if ((looks[1].revents & POLLIN) != 0) {
        uint64_t count = 0;
        (void)!::read(wakeFd_, &count, sizeof count);
        return Outcome::Woken;
    }
    if ((looks[0].revents & POLLNVAL) != 0)
        return Outcome::Failed;
    return Outcome::PeerClosed;
}

void PeerCloseWatch::wake() const {
    const uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
}

} // namespace platform
