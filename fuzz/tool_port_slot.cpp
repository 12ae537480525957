/*
 * Replaces the port collection's contents with one given port, or nothing.
 */
#include "fuzz/tool_port_slot.h"

#include <utility>

#include "portmgr/port_collection.h"

void placeToolPort(std::shared_ptr<PortInterface> port) {
    PortCollection.clear();
    if (port)
        PortCollection.add("USB, N", std::move(port), 1);
}
