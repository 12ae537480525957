#include "platform/peer_close_watch.h"

#include <sys/epoll.h>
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

PeerCloseWatch::Outcome PeerCloseWatch::wait(SocketHandle socket, uint64_t spell) {
    if (socket == kInvalidSocket)
        return Outcome::Failed;
    const int looks = ::epoll_create1(EPOLL_CLOEXEC);
    if (looks < 0)
        return Outcome::Failed;
    const auto closeLooks = [looks](Outcome outcome) {
        ::close(looks);
        return outcome;
    };
    // Arrivals are not asked for. A hang-up and an error (a reset) are reported whether asked for
    // or not.
    epoll_event onSocket{};
    onSocket.events = EPOLLRDHUP;
    onSocket.data.fd = socket;
    epoll_event onWake{};
    onWake.events = EPOLLIN;
    onWake.data.fd = wakeFd_;
    if (::epoll_ctl(looks, EPOLL_CTL_ADD, socket, &onSocket) != 0 ||
        ::epoll_ctl(looks, EPOLL_CTL_ADD, wakeFd_, &onWake) != 0)
        return closeLooks(Outcome::Failed);
    for (;;) {
        epoll_event ready[2];
        const int count = ::epoll_wait(looks, ready, 2, -1);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return closeLooks(Outcome::Failed);
        }
        for (int i = 0; i < count; ++i) {
            if (ready[i].data.fd == wakeFd_) {
                // Reading resets the descriptor. The spell is looked at only after that, so a
                // wake that comes meanwhile sets the descriptor again and is seen next time.
                uint64_t wakes = 0;
                (void)!::read(wakeFd_, &wakes, sizeof wakes);
                const uint64_t woken = wokenSpell_.load();
                if (woken > spell)
                    signal(); // the read took a later spell's wake as well: it stays for that wait
                if (woken >= spell)
                    return closeLooks(Outcome::Woken);
                // A wake for an earlier spell, which came after that spell's wait had ended.
            } else if ((ready[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) {
                return closeLooks(Outcome::PeerClosed);
            }
        }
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
