#pragma once
#include <cstdint>
#include <string>

// The download tool's one write path and the loops in which its sends wait for the printer. The
// tool drives one USB port, the object at position 1 of PortCollection. Everything runs on the
// main thread: a loop yields to the window system and posted work on every pass (so Cancel, the
// time-out test of the main window's timer and the port's received blocks are served while it
// waits) and ends on its own condition or on Abort.
//
// The printer utility's port manager, linked in for its USB procedures, has procedures of the
// same names; the download tool's live in namespace dlcomm.
namespace dlcomm {

// Writes `data` to the port in one write, with the time-out test armed while the write may not
// start. A write that fails shows the port's LastError and sets Abort. Empty data writes nothing.
void PortReady(const std::string& data);

// Sends a data line (ProcessDataLine) and waits for `count` (0 to 255) reply bytes, which the
// receive handler shows in the response box and collects in StatusReceived. The wait ends on
// the count or on Abort (Cancel, the time-out test). With checkStatus, a reply that differs from
// StatusExpected shows "Status Error:" and stops the run with the status-mismatch result.
void WaitForResponse(const std::string& data, int32_t count, bool checkStatus);

// Hands what the port at `index` has collected to the receive handler, one byte per call.
void GetAndProcessRead(int16_t index);

// Collects what the printer sends until DataWaitPeriod (1000 ms) passes without a byte (the
// receive handler moves DataWaitDeadline for every byte while DataWaitOn is set), or Abort.
void WaitData();

// Waits for one reply of the flash download: ends once a reply has been taken (the receive
// handler keeps its last byte in ReplyByte), or on Abort, "Download Function Aborted". The
// time-out test is armed while it waits, so a printer that never answers ends the wait too.
void DownloadWaitForResponse(int32_t unused);

// Stops the running work: Abort set, PortBusy cleared.
void SetAbort();

// The most reply bytes a wait can ask for: its count is a byte.
inline constexpr int16_t kMostReplyBytes = 255;

// What every reply wait does first: the response box and StatusReceived emptied, received bytes
// collected as text, `count` (0 to kMostReplyBytes; anything else is an overflow error) wanted, a
// response pending.
void BeginResponseWait(int32_t count);

// What every reply wait does last: StatusReceived cleaned of its comment and trailing blanks and,
// with checkStatus, compared with StatusExpected; a difference shows "Status Error:" with both
// and stops the run with the status-mismatch result.
void JudgeStatusReply(bool checkStatus);

// The ends of a flash reply wait, looked at on each of its passes: true once the reply was taken
// (ResponseDone) or the run was aborted ("Download Function Aborted"); either way the reply flags
// are cleared and the time-out test is switched off.
bool DownloadWaitEnded();

} // namespace dlcomm
