#pragma once
#include <cstdint>
#include <string>

// Writes the bitmap "temp<bitmapNumber>.bmp" beside the TIFF `tiffName` (completed): `header`,
// then `pixels`. The bytes go first to a file of their own beside it ("temp<n>.bmp.part"), which
// then takes the bitmap's name, so that a bitmap of that name stays as it was until the new one
// is whole. True when written; otherwise TiffErrText holds "Invalid Tiff or bmp path" or the file
// procedure's text. Raises the run-time errors of writing and renaming to the caller's trap.
bool WriteBitmapFile(int32_t bitmapNumber, const std::string& tiffName, const std::string& header,
                     const std::string& pixels);
