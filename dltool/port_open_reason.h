#pragma once
#include <string>

// Why the USB port did not open, in words a user can act on; the port manager adds it to its
// "Port:1.  Unknown Device Type" line. For the printer class ("USB, P") the device nodes that
// devices.ini names (USBLP, /dev/usb/lp* by default) are looked at:
//   no node         "no printer at /dev/usb/lp*: is it switched on and plugged in?"
//   a node refused  "permission denied on /dev/usb/lp0: join the lp group", "... in use ...", ...
// Otherwise, and for the native driver, it is `portError`, the port's own text.
std::string PortOpenReason(const std::string& key, const std::string& portError);

// The words for a node that refused to open with `errnoValue`; `group` is the group that owns
// the node ("" when unknown).
std::string NodeRefusalText(const std::string& node, int errnoValue, const std::string& group);
