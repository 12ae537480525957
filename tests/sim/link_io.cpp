/*
 * Moves bytes both ways over one pty master or TCP descriptor on a single worker thread, while
 * other threads queue timed writes or ask for drops. push() appends under the mutex and bumps an
 * eventfd, so a worker sleeping in poll() wakes and calls writeDue() again. serve() loops:
 * writeDue() sends what is due and reports how long until the next item, then poll() watches the
 * stop descriptor, the wake eventfd and the link, and each read goes to the callback. run() is the
 * entry point because it sets the O_NONBLOCK that writeDue() relies on, and it restores the old
 * flags afterwards.
 */
#include "tests/sim/link_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace sim {

namespace {

// How long a pty whose other side is closed is left alone before it is looked at again.
constexpr int kHangupPauseMs = 20;

// One read resets the eventfd counter, and the next read fails with EAGAIN because the descriptor
// is non-blocking, so the loop ends instead of hanging.
void drainEventFd(int fd) {
    uint64_t value = 0;
    while (::read(fd, &value, sizeof value) > 0) {
    }
}

} // namespace

int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LinkIo::LinkIo(int fd, Kind kind, int stopFd) : fd_(fd), kind_(kind), stopFd_(stopFd) {
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        throw std::runtime_error("eventfd failed");
}

LinkIo::~LinkIo() { ::close(wakeFd_); }

void LinkIo::wake() {
    const uint64_t one = 1;
    // Any non-zero counter makes the wake descriptor readable, which ends the worker's poll().
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void LinkIo::push(Item item) {
    {
        std::lock_guard lock(mutex_);
        // Only an item that joins an empty queue gets its due time here. Later items are timed in
        // writeDue() when the item before them has gone out, so a gap of 50 ms on a second item
        // counts from the end of the first.
        if (queue_.empty())
            headDueMs_ = steadyMs() + item.gapBeforeMs;
        queue_.push_back(std::move(item));
    }
    wake();
}

void LinkIo::queueWrite(std::string bytes, int gapBeforeMs) {
    if (!bytes.empty())
        push(Item{std::move(bytes), std::max(gapBeforeMs, 0), false});
}

void LinkIo::queueDrop() {
    if (kind_ == Kind::Tcp)
        push(Item{{}, 0, true});
}

void LinkIo::dropNow() {
    if (kind_ != Kind::Tcp)
        return;
    {
        std::lock_guard lock(mutex_);
        dropNow_ = true;
        queue_.clear();
    }
    wake();
}

bool LinkIo::writeDue(bool& dropDue, int& waitMs) {
    std::lock_guard lock(mutex_);
    // -1 lets poll() wait without a timeout when nothing is pending.
    waitMs = -1;
    if (dropNow_) {
        dropDue = true;
        return true;
    }
    while (!queue_.empty()) {
        const int64_t now = steadyMs();
        // For example, due at 1000 and now 970 gives a waitMs of 30, so poll() sleeps at most 30
        // ms.
        if (headDueMs_ > now) {
            waitMs = static_cast<int>(headDueMs_ - now);
            return true;
        }
        Item& head = queue_.front();
        if (head.drop) {
            dropDue = true;
            return true;
        }
        const ssize_t n = kind_ == Kind::Tcp
                              ? ::send(fd_, head.bytes.data(), head.bytes.size(), MSG_NOSIGNAL)
                              : ::write(fd_, head.bytes.data(), head.bytes.size());
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return true; // the caller waits for room
            return kind_ == Kind::Pty && errno == EIO; // a pty with no reader stays usable
        }
        // After a partial write the rest stays at the head, and the worker returns to poll for
        // POLLOUT before sending more.
        head.bytes.erase(0, static_cast<size_t>(n));
        if (!head.bytes.empty())
            return true;
        queue_.pop_front();
        if (!queue_.empty())
            headDueMs_ = steadyMs() + queue_.front().gapBeforeMs;
    }
    return true;
}

LinkIo::End LinkIo::run(const std::function<void(const std::string&)>& onRead) {
    // A write must never block, or stop() could not end this thread while nobody reads the other
    // side. The pty descriptor belongs to the caller, so its flags are put back at the end.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0)
        return End::Failed;
    const End end = serve(onRead);
    ::fcntl(fd_, F_SETFL, flags);
    return end;
}

LinkIo::End LinkIo::serve(const std::function<void(const std::string&)>& onRead) {
    bool hungUp = false;
    for (;;) {
        bool dropDue = false;
        int waitMs = -1;
        if (!writeDue(dropDue, waitMs))
            return End::Failed;
        if (dropDue)
            return End::Dropped;

        bool wantWrite = false;
        {
            std::lock_guard lock(mutex_);
            // POLLOUT is asked for only when the head is already due. Otherwise a socket that is
            // always writable would wake poll() again and again while a gap runs.
            wantWrite = !queue_.empty() && waitMs < 0;
        }
        // After a pty hang-up the link is left out of poll() and the wait is capped at 20 ms, so
        // the master is tried again soon without being polled while it keeps reporting the
        // hang-up.
        if (hungUp)
            waitMs = waitMs < 0 ? kHangupPauseMs : std::min(waitMs, kHangupPauseMs);

        pollfd fds[3] = {{stopFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}, {fd_, 0, 0}};
        if (!hungUp)
            fds[2].events = static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0));
        const int ready = ::poll(fds, hungUp ? 2 : 3, waitMs);
        if (ready < 0 && errno != EINTR)
            return End::Failed;
        if (fds[0].revents)
            return End::Stopped;
        if (fds[1].revents)
            drainEventFd(wakeFd_);
        hungUp = false;
        // Wakeups from the stop or wake descriptors, or from POLLOUT alone, go back to writeDue()
        // without reading.
        if (ready <= 0 || !(fds[2].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;

        char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            onRead(std::string(buffer, static_cast<size_t>(n)));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        } else if (kind_ == Kind::Pty) {
            hungUp = true; // nobody has the other side open; look again in a moment
        } else {
            return n == 0 || errno == ECONNRESET ? End::PeerClosed : End::Failed;
        }
    }
}

} // namespace sim
