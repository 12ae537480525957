/*
 * Wraps the port manager's PortCollection so the tests can clear it, count its ports and read the
 * key at a position.
 */
#include "tests/dltool/usb_port_table.h"

#include "portmgr/port_collection.h"

namespace dltest {

void clearUsbPorts() { PortCollection.clear(); }

int usbPortCount() { return PortCollection.count(); }

// Positions start at 1; the tests read the only port at position 1.
std::string usbPortKeyAt(int position) { return PortCollection.keyAt(position); }

} // namespace dltest
