#pragma once
#include <cstdint>
#include <string>

// Downloads of graphics and boot files in fixed blocks, and the path rule for file names in
// command files. In command-file mode (DownloadMode 1) the argument is a command-file line to
// parse, whose file name goes through GetFinalPath; otherwise it is the file name as chosen in
// the main window.

// Graphics kinds: 1 binary ("[BIN", .bin), 2 bitmap ("[BMP", .bmp), 3 logo ("[LOG", .lgo),
// 4 graphics file ("[GFX", .gfx). Bitmap and logo lines give an image number (hex) and the file
// name; the file is sent after 1D 23 <number> (and 1B for a bitmap). From the main window a
// bitmap is preceded by 1B only and a logo by nothing. The file goes out in blocks of 256 bytes,
// the last 1 to 256 bytes in one write; the download stops at Abort. In OPOS mode bitmaps and
// logos go to the logo library instead, and the printer gets nothing.
void DownloadGraphicsFile(int16_t kind, const std::string& line);

// Sends a ".pbt" boot file: bytes 1 to 3, bytes 4 and 5 (10 ms apart), then blocks of 128 bytes
// and the rest in one write; then waits 3 s and restarts the USB link.
void DownloadBootFile(const std::string& line);

// Rewrites a file name of a command file in place: a name without a drive, "\\" or a leading "/"
// (an absolute host path) is completed with the folder of the first command file of the send;
// ActivePath replaces the folder; ActiveDrive replaces the drive letter (or, with ForeignDrive
// set and no ActivePath, the first ForeignDrive-length characters) of a name in the drive or
// server form.
void GetFinalPath(std::string& name);
