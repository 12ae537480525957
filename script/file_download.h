#pragma once
#include <string>

// The file download: sends a logo, bitmap or plain file to the printer on one port in writes of
// 256 bytes, after an optional prefix of command bytes that the caller builds; the printer sends
// no replies. A file of n bytes goes out as the prefix (when there is one), a 256-byte write for
// every block that ends before the file's last byte, and one last write of the final 1 to 256
// bytes. A state machine per port: each call takes one step and leaves what to send in
// WaitOutputBytes; the engine sends it and calls again. Main thread only.

// Starts a download of `fileName` (completed with the port's default path, see SetDefaultPath)
// preceded by `prefix`, or, while one runs on the port, takes its next step and ignores both.
// A set `stop` (the port's stop flag) ends it. True when a step ran, with the next bytes in
// WaitOutputBytes (empty once the download has ended); false when the file could not be opened
// or read.
bool DownloadFile(int port, bool stop, const std::string& prefix, const std::string& fileName);
