/*
 * Turns the strip entries of the directory last read into pairs of offset and length.
 * ReadEntryValues decodes an entry's values, and ImageStrips pairs StripOffsets with
 * StripByteCounts by index.
 */
#include "imaging/tiff_strips.h"

#include "imaging/tiff_reader.h"
#include "platform/runtime_error.h"

using platform::RuntimeError;

namespace {

constexpr int64_t kValueFieldSize = 4;

} // namespace

std::vector<int64_t> ReadEntryValues(int fileNum, const TiffEntryValues& entry) {
    const int64_t size = entry.type == kTiffTypeShort ? 2 : 4;
    const int64_t length = size * entry.count;
    std::string bytes;
    // Example: SHORTs with count 2 take 4 bytes and fit in the field. With count 3 they take 6
    // bytes and are read from the file at the offset the field holds.
    if (length <= kValueFieldSize) {
        // The field is rebuilt as its four big-endian bytes so both cases decode alike. A single
        // SHORT is the first two of them.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>(entry.field >> shift & 0xFF);
    } else {
        bytes = ReadTiffBytes(fileNum, entry.field, length);
    }
    std::vector<int64_t> values(static_cast<size_t>(entry.count));
    for (size_t i = 0; i < values.size(); ++i) {
        int64_t value = 0;
        for (int64_t at = 0; at < size; ++at)
            value = value << 8 | static_cast<uint8_t>(bytes[i * static_cast<size_t>(size) + static_cast<size_t>(at)]);
        values[i] = value;
    }
    return values;
}

std::vector<TiffStrip> ImageStrips(int fileNum) {
    const std::vector<int64_t> offsets = ReadEntryValues(fileNum, StripOffsets);
    const std::vector<int64_t> lengths = ReadEntryValues(fileNum, StripByteCounts);
    // Extra lengths beyond the number of offsets are ignored.
    if (lengths.size() < offsets.size())
        throw RuntimeError(platform::kSubscriptOutOfRange);
    std::vector<TiffStrip> strips(offsets.size());
    for (size_t i = 0; i < strips.size(); ++i)
        strips[i] = {offsets[i], lengths[i]};
    return strips;
}
