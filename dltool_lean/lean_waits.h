#pragma once
#include <cstdint>
#include <string>

// The lean build's reply waits. It never reads from the printer, so no reply ever arrives: the
// waits send what they have to send and end on their own condition, on Abort (Cancel), or at
// once. Each yields to the window system and posted work while it waits. Main thread only.
namespace lean {

// Sends a data line (ProcessDataLine) that would be answered with `count` (0 to 255) bytes.
// No reply is collected: the response box and StatusReceived stay empty, so with checkStatus a
// run that expects a status (StatusExpected not empty) stops with "Status Error:" and the
// status-mismatch result. A count outside 0 to 255 is an overflow error: nothing is sent.
void WaitForResponse(const std::string& data, int32_t count, bool checkStatus);

// The quiet period of a "[GET" data request: DataWaitPeriod (1000 ms) with nothing received,
// ended early by Abort.
void WaitData();

// Waits until ResponseDone is set (then clears it and ResponsePending), or until Abort, which
// shows "Download Function Aborted". It arms and polls no read. In manual mode it has no
// deadline (Cancel ends it); in automatic mode, where nobody can cancel, it ends after
// TimeoutPeriod with "Timeout Error" and the time-out result, as the download tool's waits do.
void DownloadWaitForResponse(int32_t unused);

} // namespace lean
