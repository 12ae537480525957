#pragma once
// A bare client's links to the simulated printer, made as the programs' ports make theirs.
#include <cstdint>
#include <string>

// A connection to 127.0.0.1:`port` that sends small writes at once (no Nagle delay); -1 when
// refused. The caller closes it.
int bareTcpLink(uint16_t port);

// The terminal at `path` opened in raw mode; -1 when it cannot be. The caller closes it.
int bareTerminalLink(const std::string& path);
