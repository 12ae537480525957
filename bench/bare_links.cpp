/*
 * Opens the bare clients' links, a loopback TCP socket without the Nagle delay or a raw-mode
 * terminal, returning the descriptor, or -1 after closing any descriptor it had already opened.
 */
#include "bench/bare_links.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/loopback.h"

int bareTcpLink(uint16_t port) {
    const int fd = testsupport::connectLoopback(port);
    const int on = 1;
    if (fd >= 0 && ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int bareTerminalLink(const std::string& path) {
    // O_NOCTTY keeps the terminal from becoming the process's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (fd < 0 || ::tcgetattr(fd, &raw) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    ::cfmakeraw(&raw);
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
