#pragma once
#include <string>

namespace dltest {

// The port manager's PortCollection as the tests look at it; kept in a file of its own because
// the collection's header and the download tool's shared state use some of the same names.
void clearUsbPorts();
int usbPortCount();
std::string usbPortKeyAt(int position);

} // namespace dltest
