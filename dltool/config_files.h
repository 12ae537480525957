#pragma once
#include <string>

// Reads one configuration file (cfgDlall.txt, cfgDLLoc.txt or the file named by CONFIGURATION) to
// its end and applies its lines to the shared settings: the [STA start-up keys, the [DIR folders
// and the [UTI command table. Values written REGISTRY are read from the machine-wide settings,
// with a message and a stated replacement when missing. Problems are reported as status lines;
// an error ends the file with "Error Processing Config File: <number>: <description>" and keeps
// what was applied before it.
void ProcessConfigFile(const std::string& fileName);
