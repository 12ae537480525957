#pragma once
#include <string>

// Writes a firmware image (".bin") into the printer's flash over USB:
//   1B 5B 7D                      download mode (20 ms pause)
//   1D 01                         the printer answers its top sector: 127, 63, 31, 15 or 7
//   1D 0E                         erase, answered 06
//   per 64 KB sector s: 1D 02 s   answered 06
//     per 256-byte block: 1D 11, offset in the sector (16-bit little-endian), 00, 01; then the
//     256 bytes; answered 06
// then the printer is reset and the USB link restarted, good end or bad. The image is sent in
// whole sectors: a partial last sector is padded with FF; an empty image is refused before
// anything is sent, as is one of more than 255 sectors. Abort is set afterwards in every case.
void DownloadFlash(const std::string& line);

// Shows "Reseting Printer" and resets the printer (ResetPrinter).
void ResetAfterDownload();
