#pragma once
#include <string>

// What the three programs' main() share.

// Ends the program at once with `code`, with nothing closed or saved first.
[[noreturn]] void endProcess(int code);

// The arguments after the program name, joined by blanks: the command line as the program sees it.
std::string commandLine(int argc, char** argv);
