#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The names a TCP port is opened with: "<address>, <port>" for a client and
// "SERVER, <address>, <port>" for a server. The port is the text after the last comma, the
// address the text before it (for a server, after the first comma), both without the blanks
// around them.
struct TcpLinkName {
    std::string address;
    uint16_t port = 0;
};

// The lowest and highest TCP port number a link can use.
inline constexpr int kFirstTcpPort = 1;
inline constexpr int kLastTcpPort = 65535;

// A TCP port number: decimal digits only, blanks around them allowed, 1 to 65535.
std::optional<uint16_t> tcpPortNumber(const std::string& text);

// Nothing when the name has no comma before its port (a server name: no comma before its
// address either) or its port is not a TCP port number.
std::optional<TcpLinkName> tcpLinkName(const std::string& name, bool server);
