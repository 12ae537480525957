#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The parts of the utility commands that have files of their own. Each acts on port `port`
// (the second port where the command is redirected) and raises run-time errors for the
// command's error trap.

// TIME INIT, STOP, TOUT, SHOW and SPEE; any other sub-keyword does nothing.
void TimeCommand(int port, const std::string& sub, const std::string& line);

// SETU FILO name: opens the port's capture file (nothing when it did; else why not, naming the
// file and the system's reason, after the console has shown it); SETU FILC: closes it; SETU
// FILK name: deletes the file that the next FILO with that name would create.
std::optional<std::string> OpenCaptureFile(int port, const std::string& line);
void CloseCaptureFile(int port);
void DeleteNextCaptureFile(int port, const std::string& line);

// Closes the port's capture file if one is open; received data is shown again instead. The
// file's name, "" when none was open.
std::string EndCapture(int port);

// Writes `bytes` to the port and waits until they are out; false when that failed.
bool PrintBytes(int port, const std::string& bytes);

// A text that is a whole number (fractions rounded to even): run-time error 13 for a text that
// is no number, 6 for a number outside the 32-bit range.
int32_t wholeNumberOrRaise(std::string_view text);

// The number a text starts with (0 when none), rounded: run-time error 6 outside 32 bits.
int32_t leadingNumberOrRaise(std::string_view text);
