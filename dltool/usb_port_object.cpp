/*
 * Looks up the download tool's USB port object in PortCollection, by position or by key.
 */
#include "dltool/usb_port_object.h"

#include "portmgr/port_collection.h"

std::shared_ptr<PortInterface> UsbPortAt(int position) { return PortCollection.item(position); }

std::shared_ptr<PortInterface> UsbPortNamed(const std::string& key) { return PortCollection.item(key); }
