#pragma once
#include <string>

// The boot download: sends a boot-loader file to the printer on one port as a raw byte stream
// with two pauses near its start, and no replies:
//
//   bytes 1 to 3;  a pause of 100 ms;  bytes 4 to 8;  a pause of LOADERRAM ms (Startup.ini);
//   256-byte blocks from byte 9 on for as long as a block ends within the file;  the remaining
//   0 to 255 bytes as one write;  a pause of 1500 ms, then the port's link watchdog is armed.
//
// A state machine per port: each call takes one step and leaves what to send in WaitOutputBytes
// (ExpectedCount 0); the engine sends it and calls again. Main thread only.

// Starts a boot download of `fileName` (completed with the port's default path, see
// SetDefaultPath) or, while one runs on the port, takes its next step and ignores the name. A set
// `stop` (the port's stop flag) aborts it. True when a step ran (with nothing to send once the
// download has ended); false when it could not start, was aborted or failed. A file shorter than
// 256 bytes is refused before anything is sent.
bool BootDownload(int port, bool stop, const std::string& fileName);
