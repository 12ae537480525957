#pragma once
#include <string>

// Keeping a port line's state tail in step with its port object, re-opening a port, changing a
// serial port's settings while it runs, guarding the TCP client's address, and telling whether a
// port may take a new command. Main thread only; a refusal or failure leaves its reason in
// PortErrText.

// Turns a final "ON" of PortCfg(port) into "OFF" (and OffToOn the other way), then has the main
// window redraw its port list. Neither touches the port object.
void OnToOff(int port);
void OffToOn(int port);

// Closes the port, shows its line OFF for four seconds (serving the window system) and opens it
// again. False, with the reason on the console, when the close or the open fails; the line
// then stays OFF.
bool ClearPortOK(int port);

// Applies ComSettings of the line's COM number to the port object at `port`: baud rate and flow
// control into its settings record, and to the device as well when `state` is "ON".
bool UpdateCom(const std::string& line, const std::string& state, int port);

// Switches the recorded flow control of the line's COM number between DTR and XON and applies it
// to the open port. The line text keeps showing the old flow.
bool ToggleFlowCtrlOk(const std::string& line, int port);

// The address of an open TCP client may not change: with `state` "ON", puts TcpAddr and TcpPort
// (and the TCP dialog's values) back to the address and port in `line` and refuses.
bool UpdateTcp(const std::string& line, const std::string& state, int port);

// True when port 1..6 may take a command now: no script and no file, flash or boot download runs
// on it and its line is not off. Otherwise "No Active Ports", "Port  2 is active" or
// "Port  2 is Off".
bool PortReady(int port);

// "Port  2 is Off": what a port whose line is off says to work handed to it.
std::string PortOffText(int port);
