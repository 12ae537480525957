#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Startup.ini in the program folder: the port table in [Communication] and a few start-up
// options in [OTHER].
//
//   [Communication]                  one key per port line
//   COM1=115200, DTR, ON             COMn=baud, flow, state
//   LPT1=OFF                         LPTn=state
//   USB=PRINTER CLASS, OFF           USB=mode, state
//   TCP=192.168.0.20, 9001, OFF      TCP=address[, port], state
//   SECONDARY=SERVER, 192.168.0.5, 9000, OFF   the whole server line
//
//   [OTHER]                          read only
//   FORM, MAXPORTS, USBADAPTOR1, USBADAPTOR2, FLASHSECTORS, AUTOMODE, LOADERRAM

// Options from [OTHER].
extern std::string FormType;     // FORM, upper-cased; "UTILITY"
extern int16_t FlashSectors;     // FLASHSECTORS; 999
extern bool AutoMode;            // AUTOMODE present
extern std::string AutoModeText; // AUTOMODE as written; ""
extern int16_t LoaderRam;        // LOADERRAM; 250

// "" after a good save, else why the save failed.
extern std::string SaveErrText;

// Why the last read of [Communication] refused port lines (a TCP or server line whose port is
// not a number from 1 to 65535), one text per refused line in table order; empty when it took
// every line. The start-up shows each once the console is up.
extern std::vector<std::string> StartupRefusals;

// Puts the options and both texts above back to their program-start values.
void resetStartupSettings();

// Reads the port table and then the options. The readers trap their own failures (a reader
// that fails leaves its globals as they were), so this answers true.
bool Startup();

// Builds PortCfg, NumPorts, ComSettings, TcpAddr and TcpPort from [Communication], in the fixed
// order COM1..COM9, LPT1..LPT3, USB, TCP, SECONDARY whatever the order in the file. Bad fields
// take their defaults; a TCP or server line with a bad port, and a SECONDARY value that is no
// server line, are left out (StartupRefusals says why). True when every key was read.
bool StartupCom();

// Sets FormType, MaxPorts (at most 6), UsbAdaptor1, UsbAdaptor2, FlashSectors, AutoMode,
// AutoModeText and LoaderRam. A number that does not fit in 16 bits counts as not set.
bool StartupOther();

// Rewrites [Communication] from PortCfg(1..NumPorts): key = first field of the line (SECONDARY
// for a server line), value = the rest. Every line is checked before anything is written (a value
// that the reader would not give back as it is, longer than 149 characters or enclosed in quotes,
// is refused), and the section is replaced whole, so a failure leaves the file as it was. The
// outcome is SaveErrText.
void SaveCommConfiguration();

// The path of Startup.ini.
std::string startupIniPath();
