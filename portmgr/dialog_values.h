#pragma once
#include <string>

// The values through which the setup window talks to its two setting dialogs. The window puts
// the current values in before it shows a dialog and reads the confirmed ones, and the outcome,
// afterwards; the dialogs keep nothing of their own between uses.
extern std::string DlgBaud;   // serial dialog: baud rate text, in and out
extern std::string DlgFlow;   // serial dialog: "DTR" or "XON", in and out
extern std::string DlgIpAddr; // TCP dialog: the address typed in it
extern std::string DlgIpPort; // TCP dialog: its port number text, "9001" when none was typed
extern bool DlgOk;            // the dialog was closed with Ok (callers clear it before showing one)

// Puts all five back to their program-start values.
void resetDialogValues();

// The port manager puts the open TCP client's address and port back into DlgIpAddr and DlgIpPort
// when it refuses an address change.
