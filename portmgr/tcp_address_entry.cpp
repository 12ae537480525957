#include "portmgr/tcp_address_entry.h"

#include "portmgr/ini_values.h"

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
