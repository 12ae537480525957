/*
 * Clears the port collection, then adds the given port alone at position 1.
 */
#include "bench/printer_port_slot.h"

#include "portmgr/port_collection.h"

void placePrinterPort(std::shared_ptr<PortInterface> port) {
    PortCollection.clear();
    PortCollection.add("USB, P", std::move(port), 1);
}
