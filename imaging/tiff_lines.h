#pragma once
#include <string>

// The lines of a script's [TIF section, and the image display behind them.

// Runs one line for `port` (1 to 6): three words split at blanks, the third running to the end
// of the line (blanks in a file name included), all upper-cased; a "*" in the file name stands
// for the capture-file counter (ExpandFileCounter).
//   IMAGE SHOW <file>   the first bitmap of the file in the image window
//   IMAGE VIEW <file>   the first bitmap in the console's picture
//   MICR SHOW <file>    the MICR texts in the image window
//   MICR VIEW <file>    the MICR texts as console lines
//   TAG SHOW <file>     the first directory's tags in the tag window
// True when TiffErrText is "" afterwards. A trapped run-time error leaves
// "modTiff, ProcessTiffFile Error <n>: <description>" and sets the port's PortStopFlag.
bool ProcessTiffFile(int port, const std::string& line);

// Reads the TIFF `fileName` (completed against the script running on `port`), converts each
// image into temp1.bmp, temp2.bmp, ... beside it (TiffToBmp) and shows temp1.bmp: in the
// console's picture with `toConsole`, else in the image window. False when the file cannot be
// found or opened, or while another run of the tools is under way (ImageToolsRun); otherwise
// TiffErrText tells how it went. Raises run-time errors (of the windows, for instance) to the
// caller's trap.
bool ShowTiffImage(int port, const std::string& fileName, bool toConsole);

// Shows the file of the last ShowTiffImage again, in the image window. True when TiffErrText is
// "" afterwards; a trapped error leaves "modTiff, ShowTNailFile Error <n>: <description>".
bool ShowTNailFile(int port);

// `name` with its first "*" replaced by the four digits of FileCount, when that "*" is not the
// first character and the first "." of the name comes after it; otherwise `name` unchanged.
std::string ExpandFileCounter(const std::string& name);

// Hands the engine the image tools: ProcessTiffFile for the lines of a script's [TIF section and
// TiffErrText for the reason a line failed.
void InstallImageTools();
