#pragma once
#include <cstdint>
#include <string>

// The download tool's port manager: its one port line PortSetting ("USB, PRINTER CLASS, ON")
// becomes one USB port object at position 1 of PortCollection, keyed by the line's first six
// characters ("USB, P" printer class, "USB, N" native driver). Every procedure traps its own
// errors; a refusal or failure leaves its text in PortErrText. Main thread only.
namespace dlcomm {

// Adds the port object and opens it when the line ends in ON; a port that does not open turns
// the line OFF. False when the object could not be added or opened.
bool ConfigureDevices();

// Turns a final "ON" of PortSetting into "OFF" (OffToOn: a final "OFF" into "ON") and shows the
// line in the main window's port label in any case. Neither opens or closes the port.
void OnToOff(int16_t index);
void OffToOn(int16_t index);

// Adds a USB port object under the line's key; "Unknown Device Type" when that fails.
bool AddDevice(const std::string& portLine, int16_t index);

// Opens the object at `index` through the interface the line's key chooses (PrinterReached once
// it opens); on failure
// PortErrText is "Port:<index>.  Unknown Device Type - " and the reason (port_open_reason.h).
bool OpenPort(const std::string& portLine, int16_t index);

// Closes the USB port of the line (a running read ended with STOP_R_FORCE); "Unknown Device
// Type" for a line that is not USB.
bool ClosePort(const std::string& portLine, int16_t index);

// Stops the reader of the object with `key` and closes it. True even when the port reported a
// failure (its LastError is then in PortErrText); false only for a trapped error.
bool CloseUsb(const std::string& key, int32_t stopCode);

} // namespace dlcomm
