/*
 * These tests cover Group 3 fax TIFFs, plus a few uncompressed ones, being shown as 1-bit bitmaps
 * through IMAGE SHOW. Pages from other writers are compared pixel by pixel with libtiff's
 * uncompressed twins. Hand-built TIFFs store their strip arrays in several layouts. One bitmap's
 * header is checked byte by byte. Failed conversions must keep the earlier temp1.bmp and leave no
 * other file behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/bitmap_headers.h"
#include "imaging/ccitt_decoder.h"
#include "imaging/tiff_lines.h"
#include "imaging/tiff_state.h"
#include "script/file_procedures.h"
#include "tests/imaging/image_tools_fixture.h"
#include "tests/imaging/test_bytes.h"

using imagingtest::bitsToBytes;
using imagingtest::Entry;
using imagingtest::hex;
using imagingtest::ImageToolsTest;
using imagingtest::imageEntries;
using imagingtest::kEol;
using imagingtest::longEntry;
using imagingtest::putBigEndian;
using imagingtest::readFixture;
using imagingtest::shortEntry;
using imagingtest::TiffBuilder;

namespace {

// Every fixture page and its twin hold 32 rows.
constexpr int kPageRows = 32;

// Compares the 1-bit bitmap `bitmap` (rows bottom-up, 1 = white) with the uncompressed twin that
// libtiff's tools wrote (one strip of rows top-down at byte 8, 1 = black), pixel by pixel, except
// the row `skippedRow`. Names the first pixel that differs.
void expectSamePage(const std::string& bitmap, const std::string& twin, int width, int skippedRow = -1) {
    // Bitmap rows are padded to 4 bytes but the twin's only to a whole byte. For 1654 pixels the
    // twin row is 207 bytes and the bitmap row 208.
    const auto rowSize = static_cast<size_t>(monoBitmapRowSize(width));
    const auto twinRowSize = static_cast<size_t>((width + 7) / 8);
    // The 62 bytes are a 14-byte file header, a 40-byte info header and two 4-byte palette
    // entries.
    ASSERT_EQ(bitmap.size(), 62 + rowSize * kPageRows);
    ASSERT_GE(twin.size(), 8 + twinRowSize * kPageRows);
    for (int y = 0; y < kPageRows; ++y) {
        if (y == skippedRow)
            continue;
        for (int x = 0; x < width; ++x) {
            const unsigned bit = 0x80u >> (x % 8);
            // The bitmap is stored bottom-up, so page row y sits at bitmap row 31 - y.
            const size_t at = 62 + static_cast<size_t>(kPageRows - 1 - y) * rowSize + static_cast<size_t>(x / 8);
            const size_t twinAt = 8 + static_cast<size_t>(y) * twinRowSize + static_cast<size_t>(x / 8);
            const bool white = static_cast<uint8_t>(bitmap[at]) & bit;
            const bool black = static_cast<uint8_t>(twin[twinAt]) & bit;
            // The two images use opposite polarity, so matching pixels have differing bits.
            ASSERT_NE(white, black) << "pixel " << x << ", " << y;
        }
    }
}

// 8 pixels wide: white 4 and black 4; white 8; black 8 (after a white run of none).
const std::string kHalfRow = "1011" "011";
const std::string kWhiteRow = "10011";
const std::string kBlackRow = "00110101" "000101";

} // namespace

using Group3Files = ImageToolsTest;

TEST_F(Group3Files, PagesOfOtherWritersMatchTheirUncompressedTwin) {
    struct Case {
        const char* tiff;
        const char* twin;
        int width;
        std::vector<std::string> lines;
        int damagedRow;
    };
    const Case cases[] = {
        // US Letter at 200 dpi, one strip, sizes stored as SHORT.
        {"letter_g3.tif", "letter_g3_none.tif", 1700, {}, -1},
        // A4 at 200 dpi in four strips.
        {"a4_g3_strips.tif", "a4_g3_strips_none.tif", 1654, {}, -1},
        // 40 bytes of FF inside row 8 cost that row alone.
        {"a4_g3_damaged.tif", "a4_g3_damaged_none.tif", 1654, {"CCITT lines damaged: 1 of 32"}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiff);
        console.list.items.clear();
        folder.write("page.tif", readFixture(c.tiff));
        ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW page.tif")) << TiffErrText;
        EXPECT_EQ(console.list.items, c.lines);
        EXPECT_EQ(ImageWidth, c.width);
        const std::string bitmap = fileBytes("temp1.bmp");
        // The header depends only on the width and the 32 rows.
        EXPECT_EQ(bitmap.substr(0, 62), MonoBmpHeader(c.width, kPageRows));
        expectSamePage(bitmap, readFixture(c.twin), c.width, c.damagedRow);
    }
}

TEST_F(Group3Files, StripArraysOfShortsOrLongsInTheirFieldOrElsewhere) {
    // Three rows, one strip each, the strips out of order in the file.
    const std::string strips[] = {bitsToBytes(kEol + kHalfRow), bitsToBytes(kEol + kWhiteRow),
                                  bitsToBytes(kEol + kBlackRow)};
    TiffBuilder g3;
    // The strips are added third, first, second, so only the offset array gives their order.
    const uint32_t third = g3.add(strips[2]);
    const uint32_t first = g3.add(strips[0]);
    const uint32_t second = g3.add(strips[1]);
    std::string longs(12, '\0');
    std::string shorts(6, '\0');
    for (size_t i = 0; i < 3; ++i) {
        // Offsets are 4-byte and counts 2-byte big-endian values, in row order.
        putBigEndian(longs, 4 * i, std::vector<uint32_t>{first, second, third}[i], 4);
        putBigEndian(shorts, 2 * i, static_cast<uint32_t>(strips[i].size()), 2);
    }
    const uint32_t longOffsets = g3.add(longs);
    const uint32_t shortCounts = g3.add(shorts);
    // Three LONGs (12 bytes) and three SHORTs (6 bytes) exceed the 4-byte value field, so both
    // entries hold the offset of their array.
    g3.addDirectory({longEntry(256, 8), longEntry(257, 3), shortEntry(259, 3), Entry{273, 4, 3, longOffsets},
                     Entry{279, 3, 3, shortCounts}});
    put("strips.tif", g3);
    ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW strips.tif")) << TiffErrText;
    // Bottom-up: the black row (00), the white row (FF) and then the half row (F0), each padded to
    // 4 bytes.
    EXPECT_EQ(hex(fileBytes("temp1.bmp").substr(62)), "00000000" "FF000000" "F0000000");

    // Two strips: both offsets and both counts are SHORTs in their fields.
    TiffBuilder inField;
    const uint32_t top = inField.add(strips[1]);
    const uint32_t bottom = inField.add(strips[0]);
    // Two SHORTs fit in the value field, the first in the high half. Here that is the top strip's
    // count.
    const auto sizes = static_cast<uint32_t>(strips[1].size() << 16 | strips[0].size());
    inField.addDirectory({shortEntry(256, 8), shortEntry(257, 2), shortEntry(259, 3),
                          Entry{273, 3, 2, top << 16 | bottom}, Entry{279, 3, 2, sizes}});
    put("infield.tif", inField);
    ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW infield.tif")) << TiffErrText;
    // The top strip is the white row and the bottom strip the half row, so F0 comes first.
    EXPECT_EQ(hex(fileBytes("temp1.bmp").substr(62)), "F0000000" "FF000000");

    // Uncompressed rows in strips of RowsPerStrip rows, the last strip shorter.
    TiffBuilder raw;
    const uint32_t rows3 = raw.add("ijkl");
    const uint32_t rows1and2 = raw.add("abcdefgh");
    // With RowsPerStrip 2 (tag 278), the 8-byte strip holds rows 1 and 2 and the 4-byte strip
    // holds row 3.
    raw.addDirectory({longEntry(256, 4), longEntry(257, 3), shortEntry(278, 2),
                      Entry{273, 3, 2, rows1and2 << 16 | rows3}, Entry{279, 3, 2, 8 << 16 | 4}});
    put("raw.tif", raw);
    ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW raw.tif")) << TiffErrText;
    // Bottom-up: row 3 "ijkl", then "efgh", then "abcd".
    EXPECT_EQ(fileBytes("temp1.bmp").substr(1078), "ijklefghabcd");
}

TEST_F(Group3Files, BitmapHasItsHeaderThenPaddedRowsBottomUp) {
    // Two rows 40 pixels wide (5 bytes, padded to 8): the top row white 8 then black 32, the
    // bottom row white 0, black 8, white 32.
    const std::string strip = bitsToBytes(kEol + "10011" + "000001101010" + kEol + "00110101" + "000101" +
                                          "00011011" + kEol);
    TiffBuilder tiff;
    const uint32_t stripOffset = tiff.add(strip);
    tiff.addDirectory(imageEntries(40, 2, stripOffset, static_cast<uint32_t>(strip.size()), 3));
    put("fax.tif", tiff);
    ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW fax.tif")) << TiffErrText;
    const std::string bitmap = fileBytes("temp1.bmp");
    // File size 0x4E (78 = 62 + 16), pixel offset 62, width 40, height 2, 1 bit, image size 16,
    // then palette entries for black and white.
    const std::string expectedHeader =
        "424D" "4E000000" "0000" "0000" "3E000000" "28000000" "28000000" "02000000" "0100" "0100"
        "00000000" "10000000" "00000000" "00000000" "00000000" "00000000" "00000000" "FFFFFF00";
    ASSERT_EQ(bitmap.size(), 62u + 16u);
    EXPECT_EQ(hex(bitmap.substr(0, 62)), expectedHeader);
    // The bottom row (00 then four FF) comes first, then the top row (FF then four 00), each
    // padded with three zero bytes.
    EXPECT_EQ(hex(bitmap.substr(62)), "00FFFFFFFF000000" "FF00000000000000");
}

TEST_F(Group3Files, AFailedConversionKeepsTheEarlierBitmap) {
    struct Case {
        const char* what;
        std::string strip;
        uint32_t claimed;  // the strip's byte count; 0 = its size
        uint16_t compression;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a strip without its first EOL", bitsToBytes("1000" + kEol), 0, 3,
         {"Compressed file missing initial EOL"}},
        {"a strip that runs past the end of the file", bitsToBytes(kEol + kWhiteRow), 500, 3,
         {"Decode Page Error"}},
        {"raw rows that run past the end of the file", "abcd", 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.list.items.clear();
        folder.write("temp1.bmp", "an earlier bitmap");
        TiffBuilder tiff;
        const uint32_t offset = tiff.add(c.strip);
        const auto size = static_cast<uint32_t>(c.strip.size());
        // Each page claims 300 rows of 8 pixels. The byte count is the strip's size unless the
        // case claims more.
        tiff.addDirectory(imageEntries(8, 300, offset, c.claimed != 0 ? c.claimed : size, c.compression));
        put("bad.tif", tiff);
        EXPECT_FALSE(ProcessTiffFile(1, "IMAGE SHOW bad.tif"));
        EXPECT_EQ(TiffErrText, "Tiff to BMP Error");
        EXPECT_EQ(console.list.items, c.lines);
        EXPECT_EQ(fileBytes("temp1.bmp"), "an earlier bitmap");
        // Besides the input and the earlier bitmap, no partial or temporary file may remain.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                                std::filesystem::directory_iterator()),
                  2) << "nothing is left beside the TIFF and the earlier bitmap";
    }

    // Strip arrays that cannot be read end the decoder before any strip.
    ImageWidth = 8;
    ImageLength = 1;
    StripOffsets = {4, 2, 8};
    EXPECT_FALSE(DecodeCCITT3(9999, folder.file("bad.tif")));
    // Only the last console line is checked.
    EXPECT_EQ(console.list.items.back(), "DecodeCCITT3 Error");
}
