#pragma once
#include <memory>

#include "ports/port_interface.h"

// Puts `port` at position 1 of the port manager's collection, where the download tool finds its
// USB port; nullptr empties the collection. Kept apart from the target: the collection's header
// and the download tool's shared state use some of the same names.
void placeToolPort(std::shared_ptr<PortInterface> port);
