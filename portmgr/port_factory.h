#pragma once
#include <functional>
#include <memory>

#include "portmgr/port_line.h"
#include "ports/port_interface.h"

// Makes the port object for a kind of port line: the serial, parallel, USB or TCP port class
// (TCP client and server share a class). Tests put a maker of their own in place.
using PortMaker = std::function<std::shared_ptr<PortInterface>(PortKind)>;

std::shared_ptr<PortInterface> makePort(PortKind kind);

// Replaces the maker; an empty one puts the port classes back.
void setPortMaker(PortMaker maker);
