#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine_state/port_state.h"
#include "platform/text_util.h"

// Small procedures that scripts, downloads and windows use beside the engine. Main thread only.
// A port number outside 1 to 6 is refused: the call fails, or does nothing when it has no result.

// Keeps the script file that starts a nested one. False, keeping nothing, when five parents are
// kept already.
bool PutFileNumber(int port, const ParentScript& parent);
// The parent to go on with when a nested file ends, taken off the port's stack; nothing when
// the running file has no parent.
std::optional<ParentScript> GetFileNumber(int port);

// Starts a script delay of `valueText` x 100 ms (a whole number, optionally signed). False, with
// nothing changed and nothing shown, for a text that is no such number.
bool SetDelay(int port, const std::string& valueText);

// Why a script stops when SetDelay refused `valueText` (it shows nothing itself).
inline std::string delayRefusal(const std::string& valueText) {
    return "Invalid delay value: " + platform::excerpt(valueText);
}

// Arms the port's link watchdog: `milliseconds` from now the port's link is closed and opened
// again.
void StartTimeout(int port, int32_t milliseconds);

// Whether the port's link watchdog is armed or is between closing and opening the link again.
bool LinkRecoveryUnderWay(int port);

// Abandons the port's read, queues the reset command 1D FF and arms the link watchdog for 800 ms,
// since the printer drops its link when it restarts.
void ResetPrinter(int port);

// Writes `bytes` to the port and, when `replyLength` is not 0, waits for that many bytes of reply
// (shown in hex when `hexDisplay` is set), yielding meanwhile. The bytes go straight to the port
// object: a write queued in the port's SendBuffer stays as it is and goes out once, after the
// call. The engine stays off the port until it returns; the other ports go on, unless the call
// comes from inside an engine pass. Each wait (for the port's
// previous write, for each part of the reply) is bounded by the port's receive time-out, or by
// 5000 ms when the port has none: past it "Time out" is shown and the result is false. The
// operator's Cancel (the port's stop flag) ends the wait as well.
bool WriteReadOk(const std::string& bytes, int32_t replyLength, bool hexDisplay, int port);

// Starts a configuration read-out script on an idle port that is on; once the script has ended,
// the engine hands the port to the read-out window. False, with no read-out to follow, when the
// script could not start or stopped in its first step.
bool ProcessTextFile(int port, const std::string& scriptFile);

// The port is configured, on, and its object holds received data nobody asked for.
bool DataAvailable(int port);

// The port is configured and on, and its object lost its link while idle without having
// reported it: the reason, handed out once; "" otherwise (also for a port without an object).
std::string TakeLinkDrop(int port);

// Whether a flash download may start on the port: always.
bool DownloadAllowed(int port);

// Puts TcpAddr back to what it was before a wait for an image from a TCP client on the port
// replaced it; nothing when no such change is outstanding.
void RestoreTcpAddr(int port);
