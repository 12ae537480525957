#pragma once
#include <memory>

#include "ports/port_interface.h"

// Puts `port` at position 1 of the port collection, where the download tool finds its printer.
// In a file of its own: the collection's header and the download tool's shared state use some
// of the same names.
void placePrinterPort(std::shared_ptr<PortInterface> port);
