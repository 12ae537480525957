#pragma once
#include <string>

// What a start sets before anything is read: no data file, drive or path, no local file skipped,
// three tries for each file open.
void ResetStartSettings();

// The settings the download tool reads when it starts, in their order: cfgDlall.txt in the program
// folder, the local cfgDLLoc.txt at the root of RootDrive (drive C when none is set) unless
// SkipLocal, the file named by CONFIGURATION, and last the command line. Files that do not exist
// are passed over.
void ReadStartSettings(const std::string& commandLine);

// Whether a start with `commandLine` runs in automatic mode: the defaults (ResetStartSettings,
// SetDefaultConfiguration), then the settings as ReadStartSettings reads them. For a second
// instance, which decides by it how it ends; it opens no port and shows nothing.
bool AutomaticModeAsked(const std::string& commandLine);
