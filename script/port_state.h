#pragma once
#include <array>
#include <string>

// Ports are numbered 1 to 6. Per-port arrays keep an unused entry 0 so that the port number
// indexes them directly; every index is checked with isPortNumber first.
inline constexpr int kMaxPorts = 6;

inline bool isPortNumber(int port) { return port >= 1 && port <= kMaxPorts; }

template <typename T>
using PerPort = std::array<T, kMaxPorts + 1>;

// The script record of a port.
struct ScriptRecord {
    std::string ScriptFile;  // path of the running script file, as it was given to run
};

inline PerPort<ScriptRecord> PortRecord{};
