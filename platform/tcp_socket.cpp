#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win_error.h"

namespace platform {

namespace {

bool failed() {
    setLastError(wsaErrorFromErrno(errno));
    return false;
}

// The all-ones address stands for a text that did not parse. The socket interface the system
// was made for refuses it for connect and bind; Linux would bind it, so it is refused here.
bool unusableAddress(const sockaddr_in& address) {
    if (address.sin_addr.s_addr != INADDR_NONE)
        return false;
    errno = EADDRNOTAVAIL;
    return true;
}

bool isListening(SocketHandle socket) {
    int listening = 0;
    socklen_t length = sizeof listening;
    return ::getsockopt(socket, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening != 0;
}

// Errors of accept() that belong to the connection being taken, not to the listener: the next
// accept may well succeed.
bool connectionLostBeforeAccept(int error) {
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
    if (fd < 0)
        failed();
    return fd < 0 ? kInvalidSocket : fd;
}

bool connectSocket(SocketHandle socket, const sockaddr_in& address) {
    if (unusableAddress(address))
        return failed();
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return failed();
    return true;
}

bool bindListener(SocketHandle socket, const sockaddr_in& address) {
    const int on = 1;
    if (unusableAddress(address))
        return failed();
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
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            return fd;
        if (!connectionLostBeforeAccept(errno)) {
            failed();
            return kInvalidSocket;
        }
    }
}

bool sendAll(SocketHandle socket, const std::string& bytes) {
    size_t sent = 0;
    do {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EPIPE && isListening(socket))
                errno = ENOTCONN; // a listening socket has no connection to send on
            return failed();
        }
        sent += static_cast<size_t>(n);
    } while (sent < bytes.size());
    return true;
}

int receiveSome(SocketHandle socket, char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = ::recv(socket, buffer, size, 0);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno != EINTR) {
            failed();
            return -1;
        }
    }
}

void wakeSocket(SocketHandle socket) { ::shutdown(socket, SHUT_RDWR); }

bool closeSocket(SocketHandle socket) {
    if (::close(socket) != 0)
        return failed();
    return true;
}

} // namespace platform
