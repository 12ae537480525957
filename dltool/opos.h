#pragma once
#include <cstdint>
#include <string>

// The download tool's side of the OPOS connection mode. No OPOS control object is driven: the
// procedures that would open, test, close or print to one give fixed results.

bool OpenOPOS();                          // false
int16_t GetOPOSState();                   // 0
void ForceCloseOPOS();                    // nothing to close
bool TestOPOSClosed();                    // false
bool OPOSAvailable();                     // true
void PrintOPOSLine(const std::string& text); // nothing to print to

// When the main window unloads: closes OPOS unless it reports busy (state 1).
void CloseOPOSIfNotBusy();

// One [OPO line of a command file; the whole line, upper-cased, is the command word. CUT and
// BOLD are accepted; ESC shows and prints the bold and cut sequences; other words do nothing.
void ProcessOPOSCommand(const std::string& line);

// Graphics download in OPOS mode. A logo (kind 3) is converted into the temporary bitmap
// "tmp.bmp" of the program folder through the logo library, which is then deleted again. The
// download itself is never made: the result is always false.
bool LoadLogoBitmap(int16_t kind, const std::string& bankText, const std::string& fileName);
