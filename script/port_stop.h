#pragma once
#include <cstddef>

#include "engine_state/port_state.h"

// Stops the port's work. An error trap may hold a number outside 1 to 6: that one is passed over.
inline void stopPort(int port) {
    if (isPortNumber(port))
        PortWork[static_cast<size_t>(port)].PortStopFlag = true;
}
