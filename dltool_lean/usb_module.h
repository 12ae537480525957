#pragma once
#include <string>

#include "platform/usb_backend.h"

// The lean build's way to the printer: three plain procedures on the printer's native-driver USB
// interface, with no port object and no reader. A sender opens the pipes, writes, and closes
// them again; nothing is ever read. None of them shows a message: an open or a write that fails
// gives false and leaves the reason in UsbModuleError(). Main thread only.

// Finds the first interface of the native-driver class (a printer on the USB printer class is
// not looked for) and opens its write pipe (path & "\PIPE01") and its read pipe
// (path & "\PIPE00"); pipes still open from an earlier call are let go first. True when both
// opened; a pipe that did not open takes the other with it, so nothing stays open after a
// failure.
bool OpenUSB();

// Writes the bytes of `data` (one byte per character) to the write pipe in one blocking write.
// False when no write pipe is open or the write failed ("Invalid Write " and the error code).
bool WriteUSB(const std::string& data);

// Lets go of both pipes. True when a read pipe was open to close; closing twice is harmless.
bool CloseUSB();

// Why the last open or write failed; "" once one succeeded. An open that found no printer
// interface gives kUsbNotFound and the system's code.
std::string UsbModuleError();
inline constexpr const char* kUsbNotFound = "EnumDevError: ";

// Where the interfaces come from (the machine's own backends until a test installs a fake).
void SetUsbModuleBackend(platform::UsbBackendFactory factory);
