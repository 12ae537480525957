#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/tcp_socket.h"

namespace {

bool sendsAtOnce(int fd) {
    int on = 0;
    socklen_t length = sizeof on;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &length) == 0 && on != 0;
}

TEST(TcpSocket, BothEndsOfALinkSendWithoutWaitingForAcknowledgements) {
    // A printer link carries a short request or a download block and then waits for the reply:
    // held back for the acknowledgement of the previous write, every block would lose the
    // peer's delayed-acknowledgement time.
    const platform::SocketHandle listener = platform::openStreamSocket();
    ASSERT_NE(listener, platform::kInvalidSocket);
    ASSERT_TRUE(platform::bindListener(listener, platform::ipv4SocketAddress(htonl(INADDR_LOOPBACK), 0)));
    ASSERT_TRUE(platform::listenSocket(listener, 1));
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length), 0);

    const platform::SocketHandle client = platform::openStreamSocket();
    ASSERT_TRUE(platform::startConnect(client, bound));
    const platform::SocketHandle accepted = platform::acceptConnection(listener);
    ASSERT_NE(accepted, platform::kInvalidSocket);
    platform::ConnectProgress progress = platform::ConnectProgress::Pending;
    while (progress == platform::ConnectProgress::Pending)
        progress = platform::connectProgress(client);
    ASSERT_EQ(progress, platform::ConnectProgress::Connected);

    EXPECT_TRUE(sendsAtOnce(client));
    EXPECT_TRUE(sendsAtOnce(accepted));
    for (const int fd : {client, accepted, listener})
        platform::closeSocket(fd);
}

} // namespace
