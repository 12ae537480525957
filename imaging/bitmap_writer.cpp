#include "imaging/bitmap_writer.h"

#include "imaging/bitmap_headers.h"
#include "imaging/ccitt_decoder.h"
#include "imaging/tiff_reader.h"
#include "imaging/tiff_state.h"
#include "platform/runtime_error.h"
#include "script/file_procedures.h"
#include "script/file_table.h"
#include "script/procedure_error.h"

using platform::RuntimeError;

namespace {

constexpr int32_t kCcittGroup3 = 3;

} // namespace

bool TiffToBmp(int port, int tiffFileNum, const std::string& tiffName, int32_t bitmapNumber) {
    TiffErrText.clear();
    try {
        if (Compression == kCcittGroup3)
            return DecodeCCITT3(port, StripOffset, ImageWidth, ImageLength, StripByteCount, tiffName);

        const std::string header = BmpHeader(ImageWidth, ImageLength) + GreyPalette();
        std::string bitmapName = "\\temp" + std::to_string(bitmapNumber) + ".bmp";
        if (!GetCompletePath(bitmapName, tiffName)) {
            TiffErrText = "Invalid Tiff or bmp path";
            return false;
        }
        // Every row must come from the file: a strip that runs past its end is refused before
        // anything is written, so no bitmap is made of bytes the file does not hold.
        const int64_t width = ImageWidth;
        if (StripOffset + width * ImageLength > fileTable().length(tiffFileNum))
            throw RuntimeError(platform::kInputPastEndOfFile);
        if (!OpenFile(bitmapName, kBinaryWrite)) {
            TiffErrText = FileErrText;
            return false;
        }
        const ScopedFile bitmap(FileNum);
        fileTable().write(bitmap.number(), header);
        // The strip's rows run top to bottom and a bitmap's bottom to top: the last row goes first.
        // Rows of no pixels have nothing to copy, however many the directory claims.
        for (int64_t row = width > 0 ? ImageLength : 0; row >= 1; --row) {
            fileTable().seek(tiffFileNum, StripOffset + (row - 1) * width);
            const std::string pixels = fileTable().read(tiffFileNum, static_cast<size_t>(width));
            if (static_cast<int64_t>(pixels.size()) != width)
                throw RuntimeError(platform::kInputPastEndOfFile);
            fileTable().write(bitmap.number(), pixels);
        }
        return true;
    } catch (...) {
        TiffErrText = procedureErrorText("modTiff, TiffToBmp Error ");
        return false;
    }
}
