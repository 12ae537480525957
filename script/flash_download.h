#pragma once
#include <string>

// The flash download: writes a firmware image file into the flash of the printer on one port,
// 64 KB sector by sector, in blocks of 256 bytes that the printer acknowledges one by one.
//
//   1B 5B 7D                          enter the download; a pause of 100 ms follows
//   1D 01                             answered with the top sector: 63, 31, 15, 7 or FLASHSECTORS
//   1D 0E                             erase, answered with 06
//   per sector s:  1D 02 s            answered with 06
//     per block:   1D 11 o0 o1 00 01  the block's offset in its sector and its length (256),
//                                     little-endian, unanswered
//                  256 bytes          answered with 06
//   1D FF                             reset, after a pause of 1500 ms
//
// The image is written as every sector it reaches into, the last one padded with FF; an image
// of at most half a sector is refused before anything is sent, as is one of more than 255
// sectors. It is a state machine per port that never waits for the printer: each call takes one
// step and leaves what to send in WaitOutputBytes, and the one-byte reply to wait for in
// ExpectedCount (0: none) with its stop code in ReadStopMode; the engine sends it, reads the
// reply, hands it to DownloadResponse and calls again. Main thread only.

// Starts a flash download of `fileName` (completed with the folder of the port's script) or,
// while one runs on the port, takes its next step and ignores the name. A set `stop` (the
// port's stop flag) aborts it. True when a step ran (with nothing to send once the download has
// ended); false when it could not start, was aborted or failed.
bool FlashDownload(int port, bool stop, const std::string& fileName);

// Judges the reply that ended the read of the port's last flash step (the port's ReplyByte).
void DownloadResponse(int port);
