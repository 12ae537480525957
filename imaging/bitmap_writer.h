#pragma once
#include <cstdint>
#include <string>

// Turns the image whose directory was read last into the bitmap "temp<bitmapNumber>.bmp" beside
// the TIFF `tiffName` (completed, open as `tiffFileNum`). A Group 3 image (compression 3) goes to
// DecodeCCITT3, which always writes temp1.bmp; any other image is taken as one uncompressed byte
// per pixel, its rows StripOffset on, and written as an 8-bit grey bitmap. True when the bitmap
// was written; otherwise TiffErrText holds the reason (it may be "" after a failed decode).
bool TiffToBmp(int port, int tiffFileNum, const std::string& tiffName, int32_t bitmapNumber);
