#pragma once
#include <string>

// The image-bank download: sends an image-bank file into bank 1 or 2 of the printer on one port.
//
//   1B 5B 7D;  a pause of 200 ms;  1D 16 b (b = 01 or 02), answered with 06;  a pause of 200 ms;
//   the whole file in writes of 256 bytes, unanswered, the last write (1 to 256 bytes) answered
//   with one status byte, 00 meaning good;  a pause of 500 ms, then the port's link watchdog is
//   armed.
//
// The bank is 2 when the file name ends in "IB2" (in any case), else 1. A state machine per
// port: each call takes one step and leaves what to send in WaitOutputBytes, and the one-byte
// reply to wait for in ExpectedCount and WaitBlockCount (0: none) with its stop code in
// ReadStopMode; the engine sends it, reads the reply into the port's ReplyByte and calls again.
// Main thread only.

// Starts an image-bank download of `fileName` (completed with the port's default path, see
// SetDefaultPath) or, while one runs on the port, takes its next step and ignores the name. A set
// `stop` (the port's stop flag) aborts it. True when a step ran (with nothing to send once the
// download has ended); false when it could not start, was aborted or failed. A file shorter than
// 256 bytes is refused before anything is sent.
bool ImagerBankDownload(int port, bool stop, const std::string& fileName);
