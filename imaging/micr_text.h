#pragma once
#include <string>

// Shows the MICR text (tag 65002) of every directory of `fileName`, completed against the script
// running on `port`: as one console line each with `toConsole`, else in the image window, whose
// MICR controls are hidden for a directory without the tag. True when TiffErrText is "" at the
// end. Raises the run-time errors of reading a MICR text to the caller's trap.
bool ShowMicr(int port, const std::string& fileName, bool toConsole);
