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

// Fields of the directory last read. A tag that a directory lacks keeps the value of an earlier
// directory of the same file; every file starts from zeros (ResetImageFields).
extern int32_t ImageWidth;      // tag 256
extern int32_t ImageLength;     // tag 257, the height in rows
extern int32_t Compression;     // tag 259, read as a SHORT (3 = CCITT Group 3)
extern int32_t StripOffset;     // tag 273, the offset of the one strip
extern int32_t StripByteCount;  // tag 279, the length of the one strip
extern int32_t MicrOffset;      // tag 65002 value field: file offset of the MICR text; 0 = none
extern int32_t MicrCount;       // tag 65002 count field: MICR text length, its terminator included

void ResetImageFields();
