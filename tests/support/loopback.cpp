#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <stdexcept>

namespace testsupport {

namespace {

sockaddr_in loopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Binds a fresh socket to 127.0.0.1 on a port the system picks; returns it and the port.
int bindEphemeral(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // SO_REUSEADDR lets the port be bound again straight after close despite lingering
    // connections.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Port 0 makes the system pick one; getsockname then reads back which.
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

int64_t msLeft(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    return duration_cast<milliseconds>(deadline - steady_clock::now()).count();
}

// Reads what comes on `fd` into `got` until `ms` have passed, `enough` holds, or the peer closes
// or the read fails; true for the last two.
bool readUntil(int fd, int ms, std::string& got, const std::function<bool()>& enough) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const int64_t left = msLeft(deadline);
        // Deadline and predicate are checked before each wait, so an already satisfied predicate
        // returns without reading.
        if (left <= 0 || enough())
            return false;
        pollfd p{fd, POLLIN, 0};
        // A poll timeout or interruption loops back to the deadline check.
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // EINTR and EAGAIN are retried; zero bytes means the peer closed.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return true;
        if (n > 0)
            got.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace

LoopbackListener::LoopbackListener() {
    fd_ = bindEphemeral(port_);
    // Backlog of 8 pending connections; any failure closes the socket and throws.
    if (fd_ < 0 || ::listen(fd_, 8) != 0) {
        if (fd_ >= 0)
            ::close(fd_);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
}

LoopbackListener::~LoopbackListener() { ::close(fd_); }

int LoopbackListener::acceptOne(int ms) const {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
        return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

int connectLoopback(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in address = loopbackAddress(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

uint16_t freeLoopbackPort() {
    uint16_t port = 0;
    const int fd = bindEphemeral(port);
    if (fd < 0)
        throw std::runtime_error("cannot bind on 127.0.0.1");
    ::close(fd);
    // Closing frees the port, so a later connect finds nothing listening unless another process
    // took it.
    return port;
}

bool writeAll(int fd, const std::string& bytes) {
    bool socket = true; // sockets are written with send() so a closed peer gives no SIGPIPE
    size_t done = 0;
    while (done < bytes.size()) {
        const char* data = bytes.data() + done;
        const size_t left = bytes.size() - done;
        const ssize_t n = socket ? ::send(fd, data, left, MSG_NOSIGNAL) : ::write(fd, data, left);
        // Not a socket: fall back to write() and retry the same chunk.
        if (n < 0 && socket && errno == ENOTSOCK) {
            socket = false;
            continue;
        }
        if (n < 0 && errno != EINTR)
            return false;
        if (n > 0)
            done += static_cast<size_t>(n);
    }
    return true;
}

std::string readFor(int fd, int ms, size_t atLeast) {
    std::string got;
    // With atLeast 0 the predicate never holds, so it reads for the full time.
    readUntil(fd, ms, got, [&] { return atLeast > 0 && got.size() >= atLeast; });
    return got;
}

bool waitForPeerClose(int fd, int ms, std::string* before) {
    std::string got;
    // A predicate that never holds leaves only close, read failure or the deadline to end the
    // wait.
    const bool closed = readUntil(fd, ms, got, [] { return false; });
    if (before)
        before->append(got);
    return closed;
}

} // namespace testsupport
