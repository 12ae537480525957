#pragma once

// Installs the lean build's procedures in the download tool's core (dltool/tool_procedures.h):
// the port line and connection mode "USB" by default, writes through the USB module only while ConnectionMode is "USB", reply waits that never read,
// the "[POR" and "[DL_" lines of the command language, no "[OPO" lines, no baud restore after a
// failed run, and a serial configuration line that leaves the tool on USB with the setup
// window's USB box ticked.
void InstallLeanProcedures();
