#include "portmgr/tcp_address_entry.h"

#include "portmgr/ini_values.h"
#include "ports/tcp_link_name.h"

std::optional<TcpAddressEntry> readTcpAddressEntry(const std::string& text) {
    TcpAddressEntry entry{iniField(text, 1), kDefaultTcpPort};
    // A port line with an empty address could never open; it is asked for like a missing one.
    if (entry.address.empty())
        return std::nullopt;
    const std::string port = iniField(text, 2);
    if (!port.empty())
        entry.port = port;
    return entry;
}

std::string tcpPortRefusal(const std::string& port) {
    return "Invalid TCP port \"" + port + "\": use a number from " + std::to_string(kFirstTcpPort) +
           " to " + std::to_string(kLastTcpPort);
}
