#pragma once
#include <cstdint>
#include <string>

// The response time-out that every top-level command-file run starts with, ms.
inline constexpr int32_t kDefaultTimeoutPeriod = 25000;

// The setup window's defaults: port line, serial settings, connection mode, company, status
// file and record switch, delete-after-run, download ID, manual mode, the response time-out and
// the four folders (the program folder). Run first when the main window loads; the configuration
// files, the registry fall-backs and the command line then overwrite them.
void SetDefaultConfiguration();

// The program folder in the form stored settings use; names are appended to it with "\".
std::string ProgramDirectory();
