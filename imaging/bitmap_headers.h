#pragma once
#include <cstdint>
#include <string>

// The bitmap files the image tools write. Numbers are little-endian; the height is positive, so
// the rows are stored bottom row first.

// Bytes in a row of an 8-bit bitmap `width` pixels wide: whole 4-byte groups.
int64_t greyBitmapRowSize(int64_t width);

// The 54 bytes that open an 8-bit bitmap of `width` by `height` pixels (no compression, pixel
// data at 1078). A file size beyond 32 bits raises run-time error 6.
std::string BmpHeader(int32_t width, int32_t height);

// The 8-bit bitmap's palette: entry i is blue, green and red i, so 0 is black and 255 white.
std::string GreyPalette();

// Bytes in a row of a 1-bit bitmap `width` pixels wide: whole 4-byte groups.
int64_t monoBitmapRowSize(int64_t width);

// The 62 bytes that open a 1-bit bitmap: file header, information header and the palette
// (entry 0 black, entry 1 white).
std::string MonoBmpHeader(int32_t width, int32_t height);
