#pragma once
#include <string>

// The script interpreter. A script is a text file divided into sections by header lines; it runs
// on one port without blocking: RunScript reads lines until one needs port I/O, a download or a
// delay, queues that work in the port's engine state and returns. The engine calls it again
// (with "") once the port is idle, and the script goes on from the next line. Main thread only.
//
// A [CON line runs another script file and then goes on with the line after it. The file that
// holds the [CON line is kept on the port's parent stack with its name, line count and section,
// all restored together when the nested file ends; at most five parents are kept, and a [CON
// line that would need a sixth is refused and stops the script.
//
// `fileName` starts a script when none is open on the port; it is not looked at otherwise.
// `stop` ends the running script, its parents included, in this call. At the end the capture
// file is closed, a client address replaced by a wait is put back, the port is left stopped, and
// "Error or operator initiated cancel on line" is shown when the script did not end normally.
void RunScript(int port, bool stop, const std::string& fileName);

// Makes RunScript the engine's script interpreter (engineProcedures().RunScript).
void InstallScriptInterpreter();
