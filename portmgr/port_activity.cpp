/*
 * Hands out the per-port activity entries, held in one static array made on first use.
 */
#include "portmgr/port_activity.h"

#include <array>

#include "platform/runtime_error.h"

PortActivity& portActivity(int port) {
    static std::array<PortActivity, kEnginePorts> activity;
    if (port < 1 || port > kEnginePorts)
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
    // Port 1 maps to index 0, port 6 to index 5.
    return activity[static_cast<size_t>(port - 1)];
}
