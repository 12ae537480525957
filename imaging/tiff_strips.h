#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/tiff_state.h"

// The strips of the image whose directory was read last, as the open TIFF `fileNum` holds them.
// Values that lie outside the file raise run-time error 62 (Input past end of file).

struct TiffStrip {
    int64_t offset = 0;
    int64_t length = 0;
};

// The values of an entry: SHORTs of two bytes, any other type of four, big-endian; taken from
// the value field when they fit in its four bytes, else from the file at the offset it holds.
std::vector<int64_t> ReadEntryValues(int fileNum, const TiffEntryValues& entry);

// One strip per value of StripOffsets, its length the value of StripByteCounts at the same
// place. A strip without a length raises run-time error 9.
std::vector<TiffStrip> ImageStrips(int fileNum);
