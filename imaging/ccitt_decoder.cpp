/*
 * Decodes a page of one-dimensional Group 3 runs into 1-bit bitmap rows and writes them out as a
 * bitmap. DecodePage checks the page size, sets aside a black page and passes each strip to
 * decodeStrip. decodeStrip demands an opening EOL and then calls decodeLine once per line.
 * decodeLine gathers runs from GetPixelRun, paints them through OutPutPixels and closes the row
 * with finishRow. CurrentRow, column_ and the line counters carry over across strips, so one
 * decoder serves one page.
 */
#include "imaging/ccitt_decoder.h"

#include <algorithm>

#include "console_line/console_line_writer.h"
#include "imaging/bitmap_file.h"
#include "imaging/bitmap_headers.h"
#include "imaging/ccitt_codes.h"
#include "imaging/strip_bits.h"
#include "imaging/tiff_reader.h"
#include "imaging/tiff_state.h"
#include "imaging/tiff_strips.h"

namespace {

constexpr int kWhite = 1;
constexpr int kBlack = 0;
constexpr int kMakeUpStart = 64;
constexpr int kEndOfStrip = -1;
constexpr int64_t kEndOfLineZeros = 11;

// Pixels `from` up to `to` of a row made white (1 bits).
void whiten(uint8_t* row, int64_t from, int64_t to) {
    // An empty or reversed span paints nothing. Otherwise head keeps the bits from `from` on in
    // the first byte and tail the bits up to `to` in the last: from 3 to 10 gives head 0x1F in
    // byte 0 and tail 0xC0 (pixels 8 and 9) in byte 1, with no full bytes between.
    if (from >= to)
        return;
    const int64_t first = from >> 3;
    const int64_t last = (to - 1) >> 3;
    const auto head = static_cast<uint8_t>(0xFF >> (from & 7));
    const auto tail = static_cast<uint8_t>(0xFF << (7 - ((to - 1) & 7)));
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first] |= head;
    std::fill(row + first + 1, row + last, uint8_t{0xFF});
    row[last] |= tail;
}

// Takes bits up to and including the next EOL: the result is kEndOfLineCode, or kEndOfStrip when
// the strip ends first.
int skipToEndOfLine(StripBits& bits) {
    for (;;) {
        // A one bit after fewer than eleven zeros ends no EOL, so it is passed over and the search
        // goes on.
        const int64_t zeros = bits.skipPastNextOne();
        if (zeros < 0)
            return kEndOfStrip;
        if (zeros >= kEndOfLineZeros)
            return kEndOfLineCode;
    }
}

} // namespace

Group3Decoder::Group3Decoder(int32_t width, int32_t height)
    : width_(width), RowCount(height), rowSize_(monoBitmapRowSize(width)) {}

bool Group3Decoder::DecodePage(size_t stripCount, const StripSource& strip) {
    try {
        if (width_ < 0 || RowCount < 0) {
            DisplayLine("Decode Page Error");
            return false;
        }
        // No line can fill a row wider than the longest line, and no page gives more rows than
        // the decoder reads lines.
        if (width_ > kLongestLine) {
            DisplayLine(pageRefused("wider than " + std::to_string(kLongestLine) + " pixels"));
            return false;
        }
        if (RowCount > kMostLines) {
            DisplayLine(pageRefused("more than " + std::to_string(kMostLines) + " rows"));
            return false;
        }
        // Zero bytes are black pixels, so rows that no line reaches stay black. Rows are filled
        // from the top, which is the buffer's last row.
        PageBuffer.assign(static_cast<size_t>(rowSize_) * static_cast<size_t>(RowCount), '\0');
        CurrentRow = RowCount;
        // An empty strip has no opening EOL, so a page without strips fails with the missing-EOL
        // line.
        if (stripCount == 0)
            return decodeStrip({});
        for (size_t index = 0; index < stripCount; ++index)
            if (!decodeStrip(strip(index)))
                return false;
        if (damagedLines_ == 0)
            return true;
        DisplayLine("CCITT lines damaged: " + std::to_string(damagedLines_) + " of " +
                    std::to_string(linesOfPixels_));
        // Damaged lines also count in linesOfPixels_, so the page fails only when every line with
        // pixels was damaged: 3 of 3 fails, 2 of 3 passes.
        return damagedLines_ < linesOfPixels_;
    } catch (...) {
        DisplayLine("Decode Page Error");
        return false;
    }
}

bool Group3Decoder::decodeStrip(std::string_view bytes) {
    StripBits bits(bytes);
    if (GetPixelRun(bits, kWhite) != kEndOfLineCode) {
        DisplayLine("Compressed file missing initial EOL");
        return false;
    }
    for (;;) {
        // linesRead_ runs on across strips, so the limit holds for the whole page.
        if (linesRead_ == kMostLines) {
            DisplayLine(pageRefused("more than " + std::to_string(kMostLines) + " lines"));
            return false;
        }
        ++linesRead_;
        switch (decodeLine(bits)) {
        case LineEnd::kEndOfLine:
            break;
        case LineEnd::kEndOfStrip:
            return true;
        case LineEnd::kFailed:
            return false;
        }
    }
}

Group3Decoder::LineEnd Group3Decoder::decodeLine(StripBits& bits) {
    column_ = 0;
    rowlessLineShown_ = false;
    int64_t total = 0;
    int colour = kWhite;
    bool damaged = false;
    int r = GetPixelRun(bits, colour);
    // Run lengths are 0 or more; the negative results (end of strip, EOL, not a code) end the
    // line.
    while (r >= 0) {
        int64_t run = r;
        // Codes of the same colour are read until a terminating code below 64: 1792, then 64, then
        // 5 makes 1861. An EOL or the strip's end here leaves the run unfinished and fails the
        // strip.
        while (r >= kMakeUpStart) {
            r = GetPixelRun(bits, colour);
            if (r == kNotACode)
                break;
            if (r < 0) {
                DisplayLine("decode: make-up code missing");
                return LineEnd::kFailed;
            }
            run += r;
        }
        if (r == kNotACode)
            break;
        total += run;
        if (total > kLongestLine) {
            DisplayLine("line too long");
            return LineEnd::kFailed;
        }
        OutPutPixels(run, colour);
        // The run is painted first, clipped to the width, so the pixels before the overflow are
        // kept.
        if (total > width_) {
            damaged = true;
            break;
        }
        colour = colour == kWhite ? kBlack : kWhite;
        r = GetPixelRun(bits, colour);
    }
    if (r == kNotACode || damaged) {
        damaged = true;
        r = skipToEndOfLine(bits);
    }
    // A line with no pixels and no damage, such as a bare EOL, takes no row.
    if (total > 0 || damaged)
        finishRow(damaged || total != width_);
    return r == kEndOfLineCode ? LineEnd::kEndOfLine : LineEnd::kEndOfStrip;
}

int Group3Decoder::GetPixelRun(StripBits& bits, int colour) const {
    static const RunCode* const whiteCodes = WhiteRunCodes();
    static const RunCode* const blackCodes = BlackRunCodes();
    const RunCode code = colour == kWhite ? whiteCodes[bits.peek(kWhiteIndexBits)]
                                          : blackCodes[bits.peek(kBlackIndexBits)];
    // An index of zeros alone may begin a long stretch of fill zeros. These are taken up to the
    // next one bit, which makes an EOL, or until the strip ends.
    if (code.result == kZerosCode)
        return bits.skipPastNextOne() < 0 ? kEndOfStrip : kEndOfLineCode;
    // Bits past the strip read as zeros, so a code that reaches beyond it is not real, and the
    // strip counts as ended.
    if (code.length > bits.bitsLeft())
        return kEndOfStrip;
    // An invalid code is left where it starts: the search for the next EOL begins there.
    if (code.result != kNotACode)
        bits.skip(code.length);
    return code.result;
}

void Group3Decoder::OutPutPixels(int64_t run, int colour) {
    if (CurrentRow < 1) {
        // Lines below the last row have no place in the page: their pixels are dropped.
        if (!rowlessLineShown_)
            DisplayLine("OutPutPixels Error");
        rowlessLineShown_ = true;
        return;
    }
    // Only white runs write bits; black pixels are the zeros already in the page.
    if (colour == kWhite) {
        auto* row = reinterpret_cast<uint8_t*>(PageBuffer.data()) + int64_t{CurrentRow - 1} * rowSize_;
        whiten(row, column_, std::min<int64_t>(column_ + run, width_));
    }
    column_ += run;
}

void Group3Decoder::finishRow(bool damaged) {
    ++linesOfPixels_;
    if (damaged) {
        ++damagedLines_;
        // A damaged line is whitened to the width from where its pixels stopped.
        if (column_ < width_)
            OutPutPixels(width_ - column_, kWhite);
    }
    if (CurrentRow > 0)
        --CurrentRow;
}

std::string Group3Decoder::pageRefused(const std::string& reason) const {
    return "CCITT page " + std::to_string(width_) + " x " + std::to_string(RowCount) + ": " + reason;
}

bool DecodeCCITT3(int tiffFileNum, const std::string& tiffName) {
    try {
        TiffErrText.clear();
        const std::vector<TiffStrip> strips = ImageStrips(tiffFileNum);
        Group3Decoder decoder(ImageWidth, ImageLength);
        std::string stripBytes;
        // stripBytes holds each strip until the next call, which keeps the returned view valid as
        // StripSource requires.
        const bool decoded = decoder.DecodePage(strips.size(), [&](size_t index) -> std::string_view {
            stripBytes = ReadTiffBytes(tiffFileNum, strips[index].offset, strips[index].length);
            return stripBytes;
        });
        // Bitmap 1 is written only after a successful decode.
        return decoded && WriteBitmapFile(1, tiffName, MonoBmpHeader(ImageWidth, ImageLength), decoder.bitmapRows());
    } catch (...) {
        DisplayLine("DecodeCCITT3 Error");
        return false;
    }
}
