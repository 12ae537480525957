#pragma once
#include <string>

// What the three programs' main() share.

// Ends the program: every write already handed to a port goes out first (for a few seconds at
// most), the ports are closed, and the process ends. The exit status is `code`, or, when that is
// 0, the failure recorded for an unattended run (RecordRunFailure), whose reason then also goes
// to standard error as "<program>: <reason>".
[[noreturn]] void endProcess(int code);

// The arguments after the program name, joined by blanks: the command line as the program sees it.
std::string commandLine(int argc, char** argv);
