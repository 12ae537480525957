#include "platform/peer_close_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

PeerCloseWatch::PeerCloseWatch() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "peer close watch");
}

PeerCloseWatch::~PeerCloseWatch() { ::close(wakeFd_); }

PeerCloseWatch::Outcome PeerCloseWatch::wait(SocketHandle socket, uint64_t spell, Watched watched) {
    // Without POLLIN asked for on the socket, arriving bytes leave the wait alone; POLLHUP and
    // POLLERR (a reset) are reported whether asked for or not.
    if (socket == kInvalidSocket)
        return Outcome::Failed; // poll() would pass over it and wait for the wake alone
    const short socketEvents = watched == Watched::CloseOrBytes ? POLLRDHUP | POLLIN : POLLRDHUP;
    pollfd looks[2] = {{socket, socketEvents, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        if (::poll(looks, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return Outcome::Failed;
        }
        if ((looks[1].revents & POLLIN) != 0) {
            // Reading resets the descriptor. The spell is looked at only after that, so a wake
            // that comes meanwhile sets the descriptor again and is seen by the next poll.
            uint64_t count = 0;
            (void)!::read(wakeFd_, &count, sizeof count);
            const uint64_t woken = wokenSpell_.load();
            if (woken > spell)
                signal(); // the read took a later spell's wake as well: it stays for that wait
            if (woken >= spell)
                return Outcome::Woken;
            // A wake for an earlier spell, which came after that spell's wait had ended.
        }
        if ((looks[0].revents & POLLNVAL) != 0)
            return Outcome::Failed;
        if ((looks[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
            return Outcome::PeerClosed;
        if (looks[0].revents != 0)
            return Outcome::BytesCame;
    }
}

void PeerCloseWatch::wake(uint64_t spell) {
    wokenSpell_.store(spell);
    signal();
}

void PeerCloseWatch::signal() {
    const uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
}

} // namespace platform
