#pragma once
#include <cstdint>
#include <string>

// State of the image tools. One copy, main thread only; values keep their content between calls.

extern std::string TiffErrText;   // last error of the image tools; "" means success
extern std::string TiffFileName;  // the name last given to ShowTiffImage, before completion

// The bytes last read from the open TIFF: from the start of the file (header), then from a
// directory's offset. At most kTiffBufferSize bytes; fewer where the file ends sooner, and a
// position past what was read counts as outside the buffer.
extern std::string TiffBuffer;
inline constexpr size_t kTiffBufferSize = 2049;

extern int32_t IfdPosition;  // an offset read by CalcEntriesOffset, or bEndian's next-directory field
extern int32_t ImageCount;   // images converted by the running ShowTiffImage

// An entry whose values may lie outside the directory: its field type, its count and its value
// field. The values are in the field when they fit in its four bytes, else at the file offset
// the field holds.
struct TiffEntryValues {
    int32_t type = 0;
    int32_t count = 0;
    uint32_t field = 0;
};

// Fields of the directory last read. A tag that a directory lacks keeps the value of an earlier
// directory of the same file; every file starts from zeros (ResetImageFields). Numbers are read
// by their field type: a SHORT is the first two bytes of its field, any other type all four
// (for the sizes, a number below 2^31).
extern int32_t ImageWidth;      // tag 256
extern int32_t ImageLength;     // tag 257, the height in rows
extern TiffEntryValues BitsPerSample;  // tag 258, one value per sample; count 0 = not stated
extern uint32_t Photometric;    // tag 262; 0 and 1 are black and white or grey, 2 and above colour or palette
extern uint32_t SamplesPerPixel;  // tag 277; 0 = not stated
extern int32_t Compression;     // tag 259: the 32-bit field divided by 65535 (3 = CCITT Group 3)
inline constexpr int32_t kCcittGroup3 = 3;
extern uint32_t FillOrder;      // tag 266; 2 = bits of a byte least significant first
extern TiffEntryValues StripOffsets;     // tag 273, one offset per strip
extern uint32_t RowsPerStrip;   // tag 278; 0 = not stated: one strip holds every row
extern TiffEntryValues StripByteCounts;  // tag 279, one length per strip
extern uint32_t T4Options;      // tag 292; bit 0 set = two-dimensional coding
extern int32_t MicrOffset;      // tag 65002 value field: file offset of the MICR text; 0 = none
extern int32_t MicrCount;       // tag 65002 count field: MICR text length, its terminator included

void ResetImageFields();
