#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace sim {

// The traffic of one connected descriptor (a pty master or a TCP connection), worked on the
// thread that calls run(). Other threads queue bytes to write or ask for a drop; a shared stop
// descriptor, once readable, ends every wait at once.
class LinkIo {
public:
    enum class Kind { Pty, Tcp };
    enum class End { Stopped, PeerClosed, Dropped, Failed };

    // Does not take ownership of `fd` or `stopFd`.
    LinkIo(int fd, Kind kind, int stopFd);
    ~LinkIo();
    LinkIo(const LinkIo&) = delete;
    LinkIo& operator=(const LinkIo&) = delete;

    // Queues one write, made `gapBeforeMs` after the write before it has gone out (or after now
    // when nothing is waiting).
    void queueWrite(std::string bytes, int gapBeforeMs);
    // Queues a drop after the writes waiting now. A pty cannot be dropped: there it does nothing.
    void queueDrop();
    // Drops the link at once, discarding what waits to be written (nothing on a pty).
    void dropNow();

    // Works the descriptor until the peer closes (TCP), the link is dropped (TCP), stop is
    // signalled or the descriptor fails. Each read is handed to `onRead`. A pty whose other
    // side is closed is watched until it opens again.
    End run(const std::function<void(const std::string&)>& onRead);

private:
    struct Item {
        std::string bytes;
        int gapBeforeMs = 0;
        bool drop = false;
    };

    End serve(const std::function<void(const std::string&)>& onRead);
    void push(Item item);
    void wake();
    // Writes what is due; false when the descriptor failed. Sets `dropDue` when a drop is due.
    bool writeDue(bool& dropDue, int& waitMs);

    const int fd_;
    const Kind kind_;
    const int stopFd_;
    int wakeFd_ = -1;

    std::mutex mutex_;
    std::deque<Item> queue_;
    int64_t headDueMs_ = 0; // when the head of the queue may go out
    bool dropNow_ = false;
};

// Milliseconds of the steady clock, the time base of the write log.
int64_t steadyMs();

} // namespace sim
