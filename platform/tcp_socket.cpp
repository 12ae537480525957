/*
 * Wraps Linux BSD sockets so that each failing call records a Windows socket error code as the
 * thread's last error, through failed(), and reports false, -1 or kInvalidSocket. A client opens a
 * socket, calls startConnect(), and then polls connectProgress() until it is no longer Pending. A
 * server calls bindListener(), then listenSocket(), then loops on acceptConnection(). Sends and
 * receives never block, and the zero-time polls answer without waiting. wakeSocket() shuts a
 * socket down so that a thread blocked in accept or receive returns; closeSocket() releases it
 * once that thread has let go.
 */
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win_error.h"

namespace platform {

namespace {

// Converts errno into the socket error code and stores it as the last error. It returns false so
// that a caller can write `return failed();`.
bool failed() {
    setLastError(wsaErrorFromErrno(errno));
    return false;
}

// The all-ones address stands for a text that did not parse. The socket interface the system
// was made for refuses it for connect and bind; Linux would bind it, so it is refused here.
bool unusableAddress(const sockaddr_in& address) {
    if (address.sin_addr.s_addr != INADDR_NONE)
        return false;
    // The errno is set here so that the caller's failed() reports an address-not-available code.
    errno = EADDRNOTAVAIL;
    return true;
}

bool isListening(SocketHandle socket) {
    int listening = 0;
    socklen_t length = sizeof listening;
    // A failed getsockopt counts as not listening.
    return ::getsockopt(socket, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening != 0;
}

// Errors of accept() that belong to the connection being taken, not to the listener: the next
// accept may well succeed.
bool connectionLostBeforeAccept(int error) {
    // On these errors the loop in acceptConnection() calls accept4 again. Any other error ends the
    // accept.
    switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
        return true;
    default:
        return false;
    }
}

void sendAtOnce(SocketHandle socket) {
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Reads the file status flags and writes them back with only O_NONBLOCK changed, so the other
// flags are kept.
bool setBlocking(SocketHandle socket, bool blocking) {
    const int flags = ::fcntl(socket, F_GETFL);
    if (flags < 0)
        return false;
    return ::fcntl(socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

// The events of `wanted` that the socket reports now (POLLHUP and POLLERR always count).
short eventsNow(SocketHandle socket, short wanted) {
    pollfd look{socket, wanted, 0};
    // With a zero timeout, poll returns 0 when nothing is ready and -1 on error. Both cases give
    // no events.
    return ::poll(&look, 1, 0) > 0 ? look.revents : 0;
}

} // namespace

uint32_t parseIPv4Address(const std::string& text) { return inet_addr(text.c_str()); }

sockaddr_in ipv4SocketAddress(uint32_t addressNetworkOrder, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = addressNetworkOrder;
    return address;
}

SocketHandle openStreamSocket() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        failed();
        return kInvalidSocket;
    }
    // The result of the setsockopt call is not checked, so the socket is returned either way.
    sendAtOnce(fd);
    return fd;
}

bool startConnect(SocketHandle socket, const sockaddr_in& address) {
    if (unusableAddress(address))
        return failed();
    // The socket is made non-blocking first, so connect returns at once with EINPROGRESS instead
    // of waiting for the handshake.
    if (!setBlocking(socket, false))
        return failed();
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS)
        return failed();
    return true;
}

ConnectProgress connectProgress(SocketHandle socket) {
    // A non-blocking connect reports POLLOUT once it finishes, whether it succeeded or failed.
    // SO_ERROR then tells which, and until then the answer is Pending.
    if ((eventsNow(socket, POLLOUT) & (POLLOUT | POLLHUP | POLLERR)) == 0)
        return ConnectProgress::Pending;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    // Blocking mode is restored only after a successful connect. A failed one leaves the socket
    // non-blocking.
    if (error == 0 && !setBlocking(socket, true))
        error = errno;
    if (error != 0) {
        // The connect's own error is put into errno so that failed() records that error as the
        // last error.
        errno = error;
        failed();
        return ConnectProgress::Failed;
    }
    return ConnectProgress::Connected;
}

bool bindListener(SocketHandle socket, const sockaddr_in& address) {
    const int on = 1;
    if (unusableAddress(address))
        return failed();
    // SO_REUSEADDR has to be set before bind to take effect on that bind.
    if (::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        return failed();
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return failed();
    return true;
}

bool listenSocket(SocketHandle socket, int backlog) {
    if (::listen(socket, backlog) != 0)
        return failed();
    return true;
}

SocketHandle acceptConnection(SocketHandle listener) {
    for (;;) {
        // SOCK_CLOEXEC keeps the new descriptor out of child processes. Passing null addresses
        // means the peer's address is not read.
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            sendAtOnce(fd);
            return fd;
        }
        // For example, ECONNABORTED from a client that reset before being taken loops back to
        // accept4. EBADF or EINVAL after the listener was closed or shut down ends the loop with
        // kInvalidSocket.
        if (!connectionLostBeforeAccept(errno)) {
            failed();
            return kInvalidSocket;
        }
    }
}

long sendWithoutWaiting(SocketHandle socket, const char* bytes, size_t size) {
    for (;;) {
        // MSG_NOSIGNAL turns a broken connection into an EPIPE error instead of a SIGPIPE signal.
        // MSG_DONTWAIT makes this one call non-blocking without changing the socket's flags.
        const ssize_t n = ::send(socket, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        // A full send buffer is not an error here: 0 bytes are reported as sent.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        if (errno == EPIPE && isListening(socket))
            errno = ENOTCONN; // a listening socket has no connection to send on
        failed();
        return -1;
    }
}

bool canSendNow(SocketHandle socket) { return (eventsNow(socket, POLLOUT) & POLLOUT) != 0; }

bool peerHasClosed(SocketHandle socket) {
    // POLLRDHUP has to be asked for explicitly. POLLHUP and POLLERR are reported whether or not
    // they are asked for.
    return (eventsNow(socket, POLLRDHUP) & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

std::optional<int> receiveWaiting(SocketHandle socket, char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = ::recv(socket, buffer, size, MSG_DONTWAIT);
        // A 0 from recv means the peer closed in order. It is passed on as 0, distinct from the
        // empty optional for no data yet.
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return std::nullopt;
        if (errno != EINTR) {
            failed();
            return -1;
        }
    }
}

// Shutting down both directions makes a blocked accept or recv on the socket return with an error
// or end-of-stream, while the descriptor stays valid.
void wakeSocket(SocketHandle socket) { ::shutdown(socket, SHUT_RDWR); }

bool closeSocket(SocketHandle socket) {
    if (::close(socket) != 0)
        return failed();
    return true;
}

} // namespace platform
