#pragma once
#include <string>

// Lines of the lean build's command language that set up the setup window's serial connection.
// Each traps its own errors: it shows the error, then its own text, and sets Abort.

// "[POR": a serial port line, blank-separated: port (COM1 to COM8, any case), ON or OFF, baud
// rate, flow control (DTR or XON/XOFF). Any other port does nothing at all. The port becomes
// PortSetting with the connection switched off; OFF ends there. Otherwise the baud rate and
// flow control are taken ("Invalid Baud Rate" gives 115200, an unknown flow control
// "Configuration error.  Invalid flow control. " and DTR; a state other than ON or OFF shows
// "Unknown Comm Cfgr state. S/B On or Off." and leaves the connection off), the setup window is
// brought into line and the connection switched on. The run stays marked busy.
void ProcessPortConfig(const std::string& line);

// "[DL_": switches the setup window's serial connection to a baud rate: the line itself
// ("57600"), or BaudRate for "RESTORE" (any case). An unknown rate shows "Invalid baud rate
// specified" and stops the run; after Abort nothing happens.
void RestoreBaud(const std::string& line);
