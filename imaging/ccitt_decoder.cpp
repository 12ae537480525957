#include "imaging/ccitt_decoder.h"

#include "imaging/bitmap_headers.h"
#include "imaging/ccitt_codes.h"
#include "imaging/tiff_reader.h"
#include "imaging/tiff_state.h"
#include "platform/runtime_error.h"
#include "script/console_line_writer.h"
#include "script/file_procedures.h"
#include "script/file_table.h"

using platform::RuntimeError;

namespace {

constexpr int kWhite = 1;
constexpr int kBlack = 0;
constexpr int kMakeUpStart = 64;

} // namespace

Group3Decoder::Group3Decoder(int32_t width, int32_t height, int64_t stripLength, ByteSource nextByte)
    : width_(width), StripLength(stripLength), RowBytes(width / 8), RowCount(height),
      nextByte_(std::move(nextByte)) {}

bool Group3Decoder::DecodePage() {
    try {
        // No line can fill a row wider than the longest line, and no strip gives more rows than
        // the decoder reads lines: such a page is refused before anything is set aside for it.
        if (RowBytes < 0 || RowBytes > kMostRowBytes || RowCount < 0 || RowCount > kMostRows) {
            DisplayLine("Decode Page Error");
            return false;
        }
        PageBuffer.assign(static_cast<size_t>(RowBytes) * static_cast<size_t>(RowCount), 0);
        pageSetAside_ = true;
        RowColumn = 1;
        CurrentRow = RowCount;
        int colour = kWhite;
        if (GetPixelRun(colour) != kEndOfLine) {
            DisplayLine("Compressed file missing initial EOL");
            return false;
        }
        return decodeLines();
    } catch (...) {
        DisplayLine("Decode Page Error");
        return false;
    }
}

bool Group3Decoder::decodeLines() {
    for (int line = 0; line < kMostLines; ++line) {
        RowColumn = 1;
        RowBase = int64_t{CurrentRow - 1} * RowBytes;
        // Each line starts on a byte of its own: bits left by a line that did not fill its row
        // would otherwise shift the line decoded into that row again.
        OutByte = 0;
        OutBitsFree = 8;
        int colour = kWhite;
        int64_t total = 0;
        int r = GetPixelRun(colour);
        while (r >= 0) {
            int64_t run = r;
            while (r >= kMakeUpStart) {
                r = GetPixelRun(colour);
                if (r < 0) {
                    DisplayLine("decode: make-up code missing");
                    return false;
                }
                run += r;
            }
            total += run;
            if (total > kLongestLine) {
                DisplayLine("line too long");
                return false;
            }
            OutPutPixels(run, colour);
            colour = colour == kWhite ? kBlack : kWhite;
            r = GetPixelRun(colour);
        }
        if (r == kEndOfLine) {
            if (total != 0 && total == int64_t{8} * RowBytes)
                --CurrentRow;
            continue;
        }
        if (r == kEndOfStrip)
            return true;
        DisplayLine("Invalid CCITT Compressed File: " + std::to_string(r));
        return false;
    }
    return false;
}

int Group3Decoder::GetPixelRun(int& colour) {
    const bool white = colour != kBlack;
    if (white)
        colour = kWhite;
    const int shortest = white ? kWhiteShortest : kBlackShortest;
    const int longest = white ? kWhiteLongest : kBlackLongest;
    uint32_t value = 0;
    int length = 0;
    auto takeBit = [&]() {
        const int bit = GetNextBit();
        if (bit < 0)
            return false;
        value = value * 2 + static_cast<uint32_t>(bit);
        // Past the longest code only zeros are read on (the fill before an EOL), so the count
        // need not grow beyond it.
        if (length <= kBlackLongest)
            ++length;
        return true;
    };
    while (length < shortest)
        if (!takeBit())
            return kEndOfStrip;
    for (;;) {
        if (length >= 12 && value == 1)
            return kEndOfLine;
        if (length > longest) {
            if (value != 0)
                return kInvalidCode;
        } else {
            const int16_t run = white ? WhiteCode(value, length) : BlackCode(value, length);
            if (run != kNotACode)
                return run;
        }
        if (!takeBit())
            return kEndOfStrip;
    }
}

int Group3Decoder::GetNextBit() {
    if (InBitCount < 8) {
        InByte *= 2;
    } else {
        if (StripBytesRead >= StripLength)
            return kEndOfStrip;
        InByte = nextByte_();
        InBitCount = 0;
        ++StripBytesRead;
    }
    ++InBitCount;
    return (InByte >> 7) & 1;
}

void Group3Decoder::OutPutPixels(int64_t run, int colour) {
    try {
        const int fill = colour != kBlack ? 0xFF : 0x00;
        while (run != 0) {
            if (run < OutBitsFree) {
                const int n = static_cast<int>(run);
                OutByte = (OutByte << n) | (fill >> (8 - n));
                OutBitsFree -= n;
                return;
            }
            // Pixels past the end of the row, or below the last row, have no place in the page.
            if (CurrentRow < 1 || RowColumn > RowBytes)
                throw RuntimeError(platform::kSubscriptOutOfRange);
            PageBuffer[static_cast<size_t>(RowBase + RowColumn - 1)] =
                static_cast<uint8_t>(((OutByte << OutBitsFree) | (fill >> (8 - OutBitsFree))) & 0xFF);
            ++RowColumn;
            OutByte = 0;
            run -= OutBitsFree;
            OutBitsFree = 8;
        }
    } catch (...) {
        DisplayLine("OutPutPixels Error");
    }
}

std::string Group3Decoder::bitmapRows() const {
    std::string rows;
    if (!pageSetAside_)
        return rows;
    const int64_t rowSize = monoBitmapRowSize(width_);
    rows.reserve(static_cast<size_t>(rowSize * RowCount));
    for (int32_t row = 0; row < RowCount; ++row) {
        const auto start = PageBuffer.begin() + int64_t{row} * RowBytes;
        rows.append(start, start + RowBytes);
        rows.append(static_cast<size_t>(rowSize - RowBytes), '\0');
    }
    return rows;
}

bool DecodeCCITT3(int port, int32_t stripOffset, int32_t width, int32_t height,
                  int32_t stripByteCount, const std::string& tiffName) {
    try {
        const std::string header = MonoBmpHeader(width, height);
        TiffErrText.clear();
        std::string name = tiffName;
        const ScopedFile tiff(OpenTiffForPort(port, name));
        if (tiff.number() == 0)
            return false;
        fileTable().seek(tiff.number(), stripOffset);
        std::string bitmapName = "\\temp1.bmp";
        if (!GetCompletePath(bitmapName, name)) {
            TiffErrText = "Invalid Tiff or bmp path";
            return false;
        }
        if (!OpenFile(bitmapName, kBinaryWrite)) {
            TiffErrText = FileErrText;
            return false;
        }
        const ScopedFile bitmap(FileNum);
        fileTable().write(bitmap.number(), header);
        Group3Decoder decoder(width, height, stripByteCount,
                              [&] { return static_cast<uint8_t>(fileTable().readByte(tiff.number())); });
        if (!decoder.DecodePage())
            return false;
        fileTable().write(bitmap.number(), decoder.bitmapRows());
        return true;
    } catch (...) {
        DisplayLine("DecodeCCITT3 Error");
        return false;
    }
}
