#pragma once
#include <string>

// Auto mode of the printer utility: a script named on the command line (or by the AUTOMODE
// option of Startup.ini) is sent at once, and the program ends when it ends.

// A command line that is not empty names the script: the whole of it, less its leading blanks,
// is one file name (blanks inside it are kept). Sets AutoMode and AutoModeText; a command line
// wins over the AUTOMODE option. An empty command line changes nothing.
void TakeAutoModeCommandLine(const std::string& commandLine);

// Completes a relative AutoModeText with the program folder; a name with a drive letter, a
// "\\server" share or a leading "/" stays as it is. False when it cannot be completed.
bool CompleteAutoModeText();
