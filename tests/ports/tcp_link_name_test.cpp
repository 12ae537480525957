/*
 * Checks tcpLinkName, which splits a port name into address and port. The port is the trimmed text
 * after the last comma and must be a whole number from 1 to 65535. In server mode a leading SERVER
 * word, in either case, comes first, so a server name with only one comma gives no link.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ports/tcp_link_name.h"

TEST(TcpLinkName, AddressAndPortComeFromAroundTheLastComma) {
    struct Case {
        const char* name;
        bool server;
        std::optional<TcpLinkName> link;
    };
    const Case cases[] = {
        {"127.0.0.1, 9001", false, TcpLinkName{"127.0.0.1", 9001}},
        {"127.0.0.1, 515", false, TcpLinkName{"127.0.0.1", 515}},
        {"127.0.0.1,10001", false, TcpLinkName{"127.0.0.1", 10001}},
        {" 10.0.0.1 , 1 ", false, TcpLinkName{"10.0.0.1", 1}},
        {"127.0.0.1, 65535", false, TcpLinkName{"127.0.0.1", 65535}},
        {"SERVER, 127.0.0.5, 9000", true, TcpLinkName{"127.0.0.5", 9000}},
        {"server, 127.0.0.5, 80", true, TcpLinkName{"127.0.0.5", 80}},
        // Not a port number from 1 to 65535, or no port at all.
        {"127.0.0.1, 0", false, std::nullopt},
        {"127.0.0.1, 65536", false, std::nullopt},
        {"127.0.0.1, 70000", false, std::nullopt},
        {"127.0.0.1, 99999999999999999999", false, std::nullopt},
        {"127.0.0.1, -1", false, std::nullopt},
        {"127.0.0.1, 91x", false, std::nullopt},
        {"127.0.0.1, 9 1", false, std::nullopt},
        {"127.0.0.1, ", false, std::nullopt},
        {"127.0.0.1", false, std::nullopt},
        {"SERVER, 9000", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TcpLinkName> link = tcpLinkName(c.name, c.server);
        // Presence is asserted first so the field checks never read an empty optional.
        ASSERT_EQ(link.has_value(), c.link.has_value());
        if (link) {
            EXPECT_EQ(link->address, c.link->address);
            EXPECT_EQ(link->port, c.link->port);
        }
    }
}
