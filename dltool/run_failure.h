#pragma once
#include <string>

// Why the command file that runs now stopped, in words for standard error: the port or file the
// failure concerns and the system's own reason ("port USB, PRINTER CLASS, ON: Read Error 1167",
// "data file /x/data.txt could not be written: Permission denied"). The step that fails notes
// it; the first cause noted in a run stands, so that what follows the failure (the reset after
// an error, the status record) does not hide it. A run that stops with none noted is named by
// its error kind alone (time-out, status mismatch). Main thread only.

void NoteRunFailure(const std::string& cause);
const std::string& RunFailureCause();

// A command file run from the main window or by automatic mode starts with no cause.
void ForgetRunFailureCause();

// The cause of a failure of the port: "port <PortSetting>: <error>".
std::string PortFailure(const std::string& error);
