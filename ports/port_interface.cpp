/*
 * Supplies the shared refusal for port members that a port lacks.
 */
#include "ports/port_interface.h"

bool PortInterface::notSupported(const std::string& member) {
    lastError_ = member + " is not supported on this port";
    return false;
}
