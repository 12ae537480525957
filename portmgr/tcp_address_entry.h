#pragma once
#include <optional>
#include <string>

// What the TCP setting dialog's address box holds: "address" or "address, port". The address
// is the text before the first comma, the port the text after it, each without leading blanks.
// The address is not checked for form (a bad one shows when the port fails to open); the port
// is checked by tcpPortNumber (ports/tcp_link_name.h) before it is taken.
struct TcpAddressEntry {
    std::string address;
    std::string port; // "9001" when none is given
};

inline constexpr const char* kDefaultTcpPort = "9001";

// Nothing when no address is given: an empty box, or nothing but blanks before the first comma.
std::optional<TcpAddressEntry> readTcpAddressEntry(const std::string& text);

// The line that refuses a TCP port text that is not a port number from 1 to 65535, wherever it
// is entered (Startup.ini, the TCP setting dialog).
std::string tcpPortRefusal(const std::string& port);
