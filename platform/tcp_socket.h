#pragma once
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// BSD stream sockets with the socket error codes the system shows (10061 refused, ...).
// A call that fails returns false or -1 and leaves that code as the calling thread's last error
// (platform::lastError()); the error of a call made on a worker thread is read on that thread.
using SocketHandle = int;
inline constexpr SocketHandle kInvalidSocket = -1;

// The IPv4 address of a dotted-decimal text, in network byte order; the all-ones address when
// the text does not parse (so a following connect or bind fails). No host-name look-up.
uint32_t parseIPv4Address(const std::string& text);

// An IPv4 socket address; `port` in host byte order.
sockaddr_in ipv4SocketAddress(uint32_t addressNetworkOrder, uint16_t port);

// A stream socket with Nagle's algorithm off: a printer's short requests and the blocks of a
// download go out at once instead of waiting for the acknowledgement of the previous write.
SocketHandle openStreamSocket();

// Starts connecting without waiting. True when the connect is done or under way; follow it with
// connectProgress(). False with the socket error when it failed at once.
bool startConnect(SocketHandle socket, const sockaddr_in& address);

enum class ConnectProgress { Connected, Pending, Failed };

// A zero-time look at a connect that startConnect() began. Once it is Connected the socket
// blocks again in its receives; Failed leaves the socket error as the last error.
ConnectProgress connectProgress(SocketHandle socket);

// Binds a server socket, allowing the address to be bound again while old connections linger.
bool bindListener(SocketHandle socket, const sockaddr_in& address);
bool listenSocket(SocketHandle socket, int backlog);

// Blocks until a connection comes; passes over the network errors of a connection that died
// before it was taken. Fails once the listening socket has been woken or closed. The connection
// has Nagle's algorithm off, as openStreamSocket() gives.
SocketHandle acceptConnection(SocketHandle listener);

// Sends what the socket takes now, without waiting and without raising SIGPIPE: the count sent
// (0 when its buffer is full, also for an empty text), or -1 with the socket error.
long sendWithoutWaiting(SocketHandle socket, const char* bytes, size_t size);

// Zero-time looks: the socket would take bytes now; the peer has closed or reset the connection.
bool canSendNow(SocketHandle socket);
bool peerHasClosed(SocketHandle socket);

// A receive of up to `size` bytes of what has come already, without waiting: the count, 0 when
// the peer has closed, -1 on error, or nothing when no byte waits in the socket (and the peer
// has not closed).
std::optional<int> receiveWaiting(SocketHandle socket, char* buffer, size_t size);

// Makes a blocked accept or receive on the socket return, from any thread; the socket stays
// open (close it once the blocked thread has let go of it).
void wakeSocket(SocketHandle socket);

bool closeSocket(SocketHandle socket);

} // namespace platform
