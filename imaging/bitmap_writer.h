#pragma once
#include <cstdint>
#include <string>

// Turns the image whose directory was read last into the bitmap "temp<bitmapNumber>.bmp" beside
// the TIFF `tiffName` (completed, open as `tiffFileNum`). A Group 3 image (compression 3) goes to
// DecodeCCITT3, which always writes temp1.bmp; any other image is taken as one uncompressed byte
// per pixel, its rows in strips of RowsPerStrip rows, and written as an 8-bit grey bitmap. Images
// the tools cannot show as they are (SupportedImage) are refused with a console line. True when
// the bitmap was written; otherwise TiffErrText holds the reason (it may be "" after a failed
// decode or a refused image), and a bitmap of that name stays as it was.
bool TiffToBmp(int tiffFileNum, const std::string& tiffName, int32_t bitmapNumber);
