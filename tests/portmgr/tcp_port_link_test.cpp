#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "portmgr/port_line.h"
#include "portmgr/port_manager.h"
#include "tests/portmgr/port_table_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/loopback.h"

namespace {

// TCP port texts carry four port digits; the search starts at a place that differs between
// test processes running side by side.
int candidatePort(int attempt) {
    return 2100 + static_cast<int>((::getpid() * 31 + attempt * 7) % 7000);
}

// A listening socket on 127.0.0.1 at a four-digit port, standing in for a printer.
class FourDigitListener {
public:
    FourDigitListener() {
        for (int attempt = 0; attempt < 50 && port_ == 0; ++attempt) {
            fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(candidatePort(attempt)));
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(fd_, 1) == 0) {
                port_ = candidatePort(attempt);
            } else {
                ::close(fd_);
                fd_ = -1;
            }
        }
    }
    ~FourDigitListener() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    int port() const { return port_; }
    // True when a connection came within `ms`.
    bool accepted(int ms) const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1)
            return false;
        const int link = ::accept(fd_, nullptr, nullptr);
        if (link >= 0)
            ::close(link);
        return link >= 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace

// The TCP port class itself, on loopback links.
class TcpPortLinkTest : public PortTableTest {
protected:
    testsupport::FakeTime time;
};

TEST_F(TcpPortLinkTest, AServerLineListensOnItsOwnAddressAndPort) {
    int port = 0;
    for (int attempt = 0; attempt < 50 && port == 0; ++attempt) {
        PortCollection.clear();
        setTable({"SERVER, 127.0.0.1, " + std::to_string(candidatePort(attempt)) + ", ON"});
        if (ConfigureDevices())
            port = candidatePort(attempt);
    }
    ASSERT_NE(port, 0) << PortErrText;
    EXPECT_TRUE(lineIsOn(PortCfg(1)));

    const int printer = testsupport::connectLoopback(static_cast<uint16_t>(port));
    EXPECT_GE(printer, 0);
    if (printer >= 0)
        ::close(printer);
    EXPECT_TRUE(ClosePort(PortCfg(1), 1)) << PortErrText;
}

TEST_F(TcpPortLinkTest, TheClientConnectsToTheRecordedAddress) {
    int port = 0;
    {
        FourDigitListener printer;
        ASSERT_NE(printer.port(), 0);
        port = printer.port();
        writeStartupIni("[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", ON\r\n");
        ASSERT_TRUE(Startup());
        ASSERT_TRUE(ConfigureDevices()) << PortErrText;
        EXPECT_TRUE(printer.accepted(2000));
        EXPECT_TRUE(ClosePort(PortCfg(1), 1)) << PortErrText;
    }

    // Nothing listens any more: the open fails and says why.
    EXPECT_FALSE(OpenPort(PortCfg(1), 1));
    EXPECT_EQ(PortErrText, "Port: 1.  TCP Connect Error: 10061");
}
