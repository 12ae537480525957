#pragma once
#include <cstdint>
#include <string>

#include "engine_state/port_state.h"

// Expect, status, wait and port lines of a script. None of them talks to a port: each turns its
// line into the step outputs (WaitOutputBytes, ExpectedCount, WaitBlockCount, WaitReadMode) and
// the port's state, which the interpreter queues and the engine carries out. Main thread only.

// The expected reply of each port, the whole line of its last expect line, in the form in which
// received data is shown ("06", "1D 49 00"); and the mode of its last status line, "ON" (compare
// the reply with the expectation) or "OFF" (send and read only). Kept from one script to the next.
extern PerPort<std::string> ExpectedResponse;
extern PerPort<std::string> StatusMode;
// Forgets every port's expected reply and status mode.
void resetResponseWaits();

// An expect line: the port's expected reply.
void SetPortString(int port, const std::string& line);

// What a wait or status line that cannot be run shows.
inline constexpr const char* kInvalidWaitLine = "Invalid Wait for Response Command";

// A status line, "ON" or "OFF", a blank and the bytes to send (hex or quoted text). The reply is
// as many bytes as the expectation holds hex pairs. False, with the port stopped, for a line that
// is not of this form.
bool SetResponseCheck(int port, const std::string& line);

// Judges a finished status read: with the mode "ON", a received text (less its trailing blanks
// and any comment) that differs from the expectation shows "Status Error" and the text, and stops
// the port.
void CheckStatus(int port);

// A wait line: a four-letter keyword and its parameters. RCVT (count) bytes, RCVC bytes, RCVN
// bytes, RCVI bytes, SRVI, RCVX, DSRT. Bad parameters show a line; none stops the script.
void ProcessWaitCmd(int port, const std::string& line);

// A port line: CLEAR (any case) closes the port, shows it off for four seconds while the window
// system is served, and opens it again; anything else shows "Invalid PORT parameter".
void ProcPortCmd(int port, const std::string& line);

// The millisecond tick count as a signed 32-bit number, for values that are shown. Deadlines
// are kept as 64-bit clock values instead, so that they survive the 32-bit wrap.
int32_t ReturnTickCount(int port);
