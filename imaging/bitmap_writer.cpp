#include "imaging/bitmap_writer.h"

#include <algorithm>
#include <vector>

#include "imaging/bitmap_file.h"
#include "imaging/bitmap_headers.h"
#include "imaging/ccitt_decoder.h"
#include "imaging/image_forms.h"
#include "imaging/tiff_reader.h"
#include "imaging/tiff_state.h"
#include "imaging/tiff_strips.h"
#include "platform/runtime_error.h"
#include "script/file_table.h"
#include "script/procedure_error.h"

using platform::RuntimeError;

namespace {

// The rows of the uncompressed image, bottom row first, each padded with zeros to whole 4-byte
// groups. Strip s holds rows s x RowsPerStrip on (every row when RowsPerStrip is not stated).
std::string greyRows(int tiffFileNum) {
    const int64_t width = ImageWidth;
    const int64_t height = ImageLength;
    if (width <= 0 || height <= 0)
        return {};
    // Every pixel is a byte of the file: an image larger than the file is refused before
    // anything is set aside for it.
    if (width * height > fileTable().length(tiffFileNum))
        throw RuntimeError(platform::kInputPastEndOfFile);
    const std::vector<int64_t> offsets = ReadEntryValues(tiffFileNum, StripOffsets);
    const int64_t rowsPerStrip = RowsPerStrip > 0 ? std::min<int64_t>(RowsPerStrip, height) : height;
    const int64_t rowSize = greyBitmapRowSize(width);
    std::string rows(static_cast<size_t>(rowSize * height), '\0');
    for (int64_t top = 0; top < height; top += rowsPerStrip) {
        const auto strip = static_cast<size_t>(top / rowsPerStrip);
        if (strip >= offsets.size())
            throw RuntimeError(platform::kSubscriptOutOfRange);
        const int64_t count = std::min(rowsPerStrip, height - top);
        const std::string pixels = ReadTiffBytes(tiffFileNum, offsets[strip], count * width);
        // The strip's rows run top to bottom and a bitmap's bottom to top.
        for (int64_t row = 0; row < count; ++row)
            std::copy_n(pixels.begin() + row * width, width,
                        rows.begin() + (height - 1 - top - row) * rowSize);
    }
    return rows;
}

} // namespace

bool TiffToBmp(int tiffFileNum, const std::string& tiffName, int32_t bitmapNumber) {
    TiffErrText.clear();
    try {
        if (!SupportedImage(tiffFileNum))
            return false;
        if (Compression == kCcittGroup3)
            return DecodeCCITT3(tiffFileNum, tiffName);
        const std::string header = BmpHeader(ImageWidth, ImageLength) + GreyPalette();
        return WriteBitmapFile(bitmapNumber, tiffName, header, greyRows(tiffFileNum));
    } catch (...) {
        TiffErrText = procedureErrorText("modTiff, TiffToBmp Error ");
        return false;
    }
}
