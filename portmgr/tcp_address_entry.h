#pragma once
#include <optional>
#include <string>

// What the TCP setting dialog's address box holds: "address" or "address, port". The address
// is the text before the first comma, the port the text after it, each without leading blanks;
// neither is checked for form or range (a bad one shows when the port fails to open).
struct TcpAddressEntry {
    std::string address;
    std::string port; // "9001" when none is given
};

inline constexpr const char* kDefaultTcpPort = "9001";

// Nothing when no address is given: an empty box, or nothing but blanks before the first comma.
std::optional<TcpAddressEntry> readTcpAddressEntry(const std::string& text);
