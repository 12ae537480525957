#pragma once
#include <memory>
#include <string>

#include "ports/port_interface.h"

// The download tool's USB port object in the port manager's PortCollection. The collection's
// header brings the printer utility's engine state along, whose names (PortBusy, ScriptFile, ...)
// the download tool's shared state uses for values of its own; the tool reaches the collection
// only through here.

// The object at `position`; run-time error 9 when there is none.
std::shared_ptr<PortInterface> UsbPortAt(int position);

// The object with `key`; run-time error 5 when there is none.
std::shared_ptr<PortInterface> UsbPortNamed(const std::string& key);
