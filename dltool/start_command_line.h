#pragma once
#include <string>

// The command line the download tool is started with, read after its configuration files:
// "FILE, name" names the command file of automatic mode (CommandFileName; an empty name changes
// nothing), "MANUAL" forces manual mode (ManualMode). The first word counts in any case; any
// other command line changes nothing.
void ApplyCommandLine(const std::string& commandLine);
