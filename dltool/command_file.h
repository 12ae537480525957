#pragma once
#include <cstdint>
#include <string>

// Runs one command file against the printer: reads it line by line, takes the section of each
// "[XXX" header (the first four characters, any case), skips comments ("'") and, outside text
// and message sections, lines that are empty or begin with a blank, cleans each line and hands
// it to the handler of the section in force. A handler that fails sets Abort, which ends the
// reading; every run ends with its status record and, after a failure, the baud rate restored or
// (in automatic mode) the printer reset. Callers read Abort afterwards: set when the run failed
// or was cancelled.
//
// "[CON" lines run other command files nested in this one, at most five files waiting under the
// one being read; each resumes at its own file, line and section. A filter file (".BRX" whose
// first line holds "'DEF " and "HEADER") in OPOS mode goes to the filter component instead.
//
// In binary-build mode (after "[SAV") the delay, expect, status, baud, time-out, boot and flash
// sections are written as records into the binary file instead (binary_build.h).
void ProcessCommandFile(const std::string& fileName);

// The stack of command files waiting while a nested one runs: pushes a file number and path
// while fewer than five are saved (the result is always 0); pops the newest, restoring
// ScriptFile, and gives its number (0 when none is saved).
int16_t SaveFileNumber(int16_t fileNumber, const std::string& filePath);
int16_t GetFileNumber();

// How many command files may wait under the one being read.
inline constexpr int16_t kMostWaitingFiles = 5;
