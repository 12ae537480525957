#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The port manager: turns the port lines into port objects in PortCollection and opens and
// closes them with each kind's own sequence. Main thread only. Every procedure answers true when
// it did its work and otherwise leaves the reason in PortErrText; none raises.
//
// Port numbers are the positions of the lines in PortCfg, 1 to 6. The add procedures place the
// new object at that position under the line's device key; opening and reconfiguring find the
// object by position, closing by key.

// Makes the objects of PortCfg(1..NumPorts) in order and opens the lines that are ON. A line
// whose object cannot be made, or that fails to open, is switched OFF and makes the result false;
// the others go on. PortErrText keeps the last reason, ConfigureFailures every one of them.
bool ConfigureDevices();
// The reasons of the last ConfigureDevices' failed lines, in table order.
extern std::vector<std::string> ConfigureFailures;

// By the line's kind (COM, USB, LPT, TCP, SER; "Unknown Device Type" for any other).
bool AddDevice(const std::string& line, int port);
bool RemoveDevice(const std::string& line, int port);
// On failure PortErrText is "Port: <n>.  " and the kind's reason; a port past the six that can
// be used is "Port <n> not available: at most 6 ports can be used", as AddDevice says.
bool OpenPort(const std::string& line, int port);
// Ends a running read with STOP_R_FORCE before it closes.
bool ClosePort(const std::string& line, int port);

// Per kind, given the device key ("COM1", "USB, P", "LPT1", "TCP", "SER").
bool AddCom(const std::string& key, int port);
bool AddUsb(const std::string& key, int port);
bool AddTcp(const std::string& key, int port);
bool AddLpt(const std::string& key, int port);
bool RemoveCom(const std::string& key, int port);
bool RemoveUsb(const std::string& key, int port);
bool RemoveTcp(const std::string& key, int port);
bool RemoveLpt(const std::string& key, int port);

// Opens the serial port (with a trailing "x" on the name when it is one of the USB-to-serial
// adaptors) and applies the baud rate and flow control of its ComSettings entry. A port whose
// settings are refused is closed again.
bool OpenComm(const std::string& key, int port);
// Opens through the native driver for "USB, N", the printer class for "USB, P".
bool OpenUsb(const std::string& key, int port);
// Waits 1000 ms (serving the window system), then opens the TCP client ("TCP") on TcpAddr and
// TcpPort, or the server from its line (a whole server line given) without its state tail.
// The argument is taken as a copy: the text it came from may change during the wait.
bool OpenTcp(std::string nameOrServerLine, int port);
bool OpenLpt(const std::string& key, int port);

bool CloseCom(const std::string& key, int32_t& stopCode);
// A printer-class port whose reader still runs is left open ("Unable to close port because Read
// is active").
bool CloseUsb(const std::string& key, int32_t& stopCode);
bool CloseTcp(const std::string& key, int32_t& stopCode);
bool CloseLpt(const std::string& key, int32_t& stopCode);
