#pragma once
#include <cstddef>
#include <string>

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"

// Stops the port's work for `reason` (PortWorkEntry::stop). An error trap may hold a number
// outside 1 to 6: that one is passed over.
inline void stopPort(int port, const std::string& reason) {
    if (isPortNumber(port))
        PortWork[static_cast<size_t>(port)].stop(reason);
}

// Shows `line` and stops the port for it.
inline void failPort(int port, const std::string& line) {
    DisplayLine(line);
    stopPort(port, line);
}
