#pragma once
#include <string>

// The rules of a port line: "COM1, 115200, DTR, ON", "LPT1, OFF", "USB, NATIVE, ON",
// "TCP, 192.168.0.20, 9001, OFF", "SERVER, 192.168.0.5, 9000, ON". Fields are separated by ", "
// and the last one is the state tail. The line text is kept as written; kind and key come from
// its upper-cased start, so "usb, printer class, on" is a printer-class USB line.

enum class PortKind { Com, Lpt, Usb, Tcp, Server, Unknown };

// By the upper case of the first three characters: COM, LPT, USB, TCP, SER.
PortKind portKind(const std::string& line);

// The key of the line's object in PortCollection: "COM1" / "LPT1" (first four characters),
// "USB, N" / "USB, P" (first six), "TCP", "SER"; upper-cased. "" for an unknown kind.
// Only one digit of a COM or LPT name counts: "COM12, ..." gives "COM1". Every place that
// names a line's object, or tells the two USB interfaces apart, takes this key.
std::string deviceKey(const std::string& line);

// The keys of the two USB interfaces: the native driver and the printer class.
inline constexpr const char* kNativeUsbKey = "USB, N";
inline constexpr const char* kPrinterClassUsbKey = "USB, P";

// The upper case of the last two characters is "ON".
bool lineIsOn(const std::string& line);
// The upper case of the last three characters is "OFF".
bool lineIsOff(const std::string& line);
// The readiness test: "OFF" anywhere in the upper-cased line.
bool lineMentionsOff(const std::string& line);

// A number as the system writes it into a message: one leading blank when it is not negative
// (" 2", "-1"), so that "Port" & number reads "Port 2".
std::string displayNumber(long long value);
