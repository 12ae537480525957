#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "imaging/bitmap_headers.h"
#include "imaging/ccitt_decoder.h"
#include "imaging/tiff_state.h"
#include "platform/runtime_error.h"
#include "script/port_state.h"
#include "tests/imaging/tiff_builder.h"
#include "tests/support/fake_status_list.h"
#include "tests/support/temp_folder.h"

using imagingtest::TiffBuilder;
using testsupport::CapturedConsole;
using testsupport::TempFolder;

namespace {

const std::string kEol = "000000000001";

// "0101 1100" -> bytes, most significant bit first; the last byte is filled with zeros, which
// read as fill and then as the end of the strip.
std::string bitsToBytes(const std::string& bits) {
    std::string bytes;
    int count = 0;
    for (const char bit : bits) {
        if (bit != '0' && bit != '1')
            continue;
        if (count % 8 == 0)
            bytes += '\0';
        if (bit == '1')
            bytes.back() = static_cast<char>(bytes.back() | (0x80 >> (count % 8)));
        ++count;
    }
    return bytes;
}

std::string hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

struct Decoded {
    bool ok = false;
    std::string rows;                // bitmap rows, bottom row first
    std::vector<std::string> lines;  // console lines
};

Decoded decode(int32_t width, int32_t height, const std::string& strip) {
    CapturedConsole console;
    size_t next = 0;
    Group3Decoder decoder(width, height, static_cast<int64_t>(strip.size()), [&] {
        return static_cast<uint8_t>(strip.at(next++));
    });
    Decoded result;
    result.ok = decoder.DecodePage();
    result.rows = decoder.bitmapRows();
    result.lines = console.list.items;
    return result;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The uncompressed twin of the fixtures: a 1-bit image, a 1 bit black, rows top to bottom.
struct Bilevel {
    int width = 0;
    int height = 0;
    std::string rows;
};

Bilevel readPbm(const std::string& path) {
    const std::string bytes = readFile(path);
    Bilevel image;
    size_t at = 0;
    auto number = [&] {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
            ++at;
        int value = 0;
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])))
            value = value * 10 + (bytes[at++] - '0');
        return value;
    };
    EXPECT_EQ(bytes.substr(0, 2), "P4");
    at = 2;
    image.width = number();
    image.height = number();
    image.rows = bytes.substr(at + 1);
    EXPECT_EQ(image.rows.size(), static_cast<size_t>(image.width / 8 * image.height));
    return image;
}

// Compares decoded bitmap rows (bottom-up, 1 = white) with the twin (top-down, 1 = black) pixel
// by pixel and names the first pixel that differs.
void expectSamePixels(const std::string& bitmapRows, const Bilevel& twin) {
    const auto rowSize = static_cast<size_t>(monoBitmapRowSize(twin.width));
    ASSERT_EQ(bitmapRows.size(), rowSize * static_cast<size_t>(twin.height));
    for (int y = 0; y < twin.height; ++y) {
        for (int x = 0; x < twin.width; ++x) {
            const size_t bit = 0x80u >> (x % 8);
            const size_t decodedAt = static_cast<size_t>(twin.height - 1 - y) * rowSize + x / 8;
            const size_t twinAt = static_cast<size_t>(y * twin.width / 8 + x / 8);
            const bool decodedWhite = static_cast<uint8_t>(bitmapRows[decodedAt]) & bit;
            const bool twinBlack = static_cast<uint8_t>(twin.rows[twinAt]) & bit;
            ASSERT_NE(decodedWhite, twinBlack) << "pixel " << x << ", " << y;
        }
    }
}

const std::string kFixtures = IMAGING_FIXTURES;

} // namespace

TEST(Group3Decoder, DecodesFixturesPixelForPixelLikeTheirUncompressedTwin) {
    const Bilevel twin = readPbm(kFixtures + "/pattern.pbm");
    // One EOL before every row; the second also fills each EOL out to a byte boundary.
    for (const std::string name : {"pattern_g3_1d.bin", "pattern_g3_1d_fill.bin"}) {
        SCOPED_TRACE(name);
        const Decoded decoded = decode(twin.width, twin.height, readFile(kFixtures + "/" + name));
        EXPECT_TRUE(decoded.ok);
        EXPECT_TRUE(decoded.lines.empty()) << decoded.lines.front();
        expectSamePixels(decoded.rows, twin);
    }
}

TEST(Group3Decoder, RefusesTwoDimensionalCoding) {
    const Bilevel twin = readPbm(kFixtures + "/pattern.pbm");
    const Decoded decoded = decode(twin.width, twin.height, readFile(kFixtures + "/pattern_g3_2d.bin"));
    EXPECT_FALSE(decoded.ok);
    EXPECT_EQ(decoded.lines, std::vector<std::string>{"Invalid CCITT Compressed File: -3"});
}

TEST(Group3Decoder, LinesRowsAndFaults) {
    const std::string white1728 = "010011011";
    const std::string white0 = "00110101";
    const std::string black0 = "0000110111";
    struct Case {
        const char* what;
        int32_t width;
        int32_t height;
        std::string bits;
        bool ok;
        std::vector<std::string> lines;
        std::string rows;  // bitmap rows in hex, bottom row first; "" = not checked
    };
    const Case cases[] = {
        {"a strip must open with an EOL", 16, 1, "1000" + kEol, false,
         {"Compressed file missing initial EOL"}, ""},
        {"an empty strip has no EOL", 16, 1, "", false, {"Compressed file missing initial EOL"}, ""},
        {"one row: white 4, black 8, white 4", 16, 1, kEol + "1011" + "000101" + "1011" + kEol, true, {},
         "F00F0000"},
        {"a make-up code needs its terminating code", 1728, 1, kEol + white1728 + kEol, false,
         {"decode: make-up code missing"}, ""},
        {"a make-up code at the end of the strip", 1728, 1, kEol + white1728, false,
         {"decode: make-up code missing"}, ""},
        {"runs of 2289 pixels make a line too long", 1728, 1,
         kEol + white1728 + white0 + "0000001101100" + "000001100101", false, {"line too long"}, ""},
        {"white bits that form no code", 16, 1, kEol + "0000000110", false,
         {"Invalid CCITT Compressed File: -3"}, ""},
        {"extended make-up codes are not taken", 16, 1, kEol + "00000001000", false,
         {"Invalid CCITT Compressed File: -3"}, ""},
        // The strip ends after the top row: the rows below it stay black.
        {"a short strip leaves the lower rows black", 16, 3, kEol + "1011" + "000101" + "1011" + kEol, true,
         {}, "00000000" "00000000" "F00F0000"},
        // Empty lines, such as the EOLs that end a page, complete no row.
        {"empty lines complete no row", 8, 2,
         kEol + "1011" + "011" + kEol + kEol + kEol + kEol + "1000" + "0011" + kEol + kEol + kEol, true, {},
         "E0000000" "F0000000"},
        // A damaged line of 15 pixels completes nothing; the next line fills the same row, from
        // its first pixel.
        {"a line short of its row is decoded over", 16, 2,
         kEol + "110101" + black0 + kEol + "1011" + "0000111" + kEol, true, {}, "00000000" "F0000000"},
        // Pixels past the end of a row are dropped; they never reach the row above.
        {"a line longer than its row", 8, 2, kEol + "1011" + "011" + kEol + "101010" + kEol, true,
         {"OutPutPixels Error"}, "FF000000" "F0000000"},
        {"lines below the last row", 8, 1, kEol + "1011" + "011" + kEol + "1000" + "0011" + kEol, true,
         {"OutPutPixels Error"}, "F0000000"},
        // Lines of 1732 pixels never complete a row of 216 bytes; a bitmap row takes 220.
        {"a width that is no multiple of 8", 1732, 2,
         kEol + white1728 + "1011" + kEol + white1728 + "1011" + kEol, true, {},
         std::string(2 * 220, '0') + std::string(2 * 216, 'F') + "00000000"},
        {"a page wider than the longest line is refused", 2296, 1, kEol, false, {"Decode Page Error"}, ""},
        {"a page taller than the most lines is refused", 8, 2498, kEol, false, {"Decode Page Error"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = decode(c.width, c.height, bitsToBytes(c.bits));
        EXPECT_EQ(decoded.ok, c.ok);
        EXPECT_EQ(decoded.lines, c.lines);
        if (!c.rows.empty()) {
            EXPECT_EQ(hex(decoded.rows), c.rows);
        }
    }
}

TEST(Group3Decoder, DecodesEveryMakeUpCodeOfBothColours) {
    // 1728 pixels wide: row k (1 to 26) is white for 64 k pixels and black for the rest; then a
    // white row and a black row. Together the rows use every make-up code of both colours.
    const Decoded decoded = decode(1728, 28, readFile(kFixtures + "/makeup_g3_1d.bin"));
    EXPECT_TRUE(decoded.ok);
    EXPECT_TRUE(decoded.lines.empty());
    ASSERT_EQ(decoded.rows.size(), 216u * 28u);
    for (int y = 0; y < 28; ++y) {
        const int whitePixels = y < 26 ? 64 * (y + 1) : y == 26 ? 1728 : 0;
        const std::string row = decoded.rows.substr(static_cast<size_t>(27 - y) * 216, 216);
        const auto whiteBytes = static_cast<size_t>(whitePixels / 8);
        const std::string expected = std::string(whiteBytes, '\xFF') + std::string(216 - whiteBytes, '\0');
        EXPECT_EQ(row, expected) << "row " << y;
    }
}

TEST(Group3Decoder, BitmapFileHasItsHeaderThenPaddedRowsBottomUp) {
    TempFolder folder;
    PortRecord[1].ScriptFile = folder.file("script.txt");
    // Two rows 40 pixels wide (5 bytes, padded to 8): the top row white 8 then black 32, the
    // bottom row white 0, black 8, white 32.
    const std::string strip = bitsToBytes(kEol + "10011" + "000001101010" + kEol + "00110101" + "000101" +
                                          "00011011" + kEol);
    TiffBuilder tiff;
    const uint32_t stripOffset = tiff.add(strip);
    folder.write("fax.tif", tiff.bytes());

    CapturedConsole console;
    ASSERT_TRUE(DecodeCCITT3(1, static_cast<int32_t>(stripOffset), 40, 2,
                             static_cast<int32_t>(strip.size()), "fax.tif"));
    EXPECT_EQ(TiffErrText, "");
    const std::string bitmap = TempFolder::read(folder.file("temp1.bmp"));
    const std::string expectedHeader =
        "424D" "4E000000" "0000" "0000" "3E000000" "28000000" "28000000" "02000000" "0100" "0100"
        "00000000" "10000000" "00000000" "00000000" "00000000" "00000000" "00000000" "FFFFFF00";
    ASSERT_EQ(bitmap.size(), 62u + 16u);
    EXPECT_EQ(hex(bitmap.substr(0, 62)), expectedHeader);
    EXPECT_EQ(hex(bitmap.substr(62)), "00FFFFFFFF000000" "FF00000000000000");
}

TEST(Group3Decoder, FileFailuresAndFailedDecodes) {
    TempFolder folder;
    PortRecord[1].ScriptFile = folder.file("script.txt");
    CapturedConsole console;

    EXPECT_FALSE(DecodeCCITT3(1, 8, 16, 1, 4, "missing.tif"));
    EXPECT_EQ(TiffErrText, "Can't find " + folder.path() + "/missing.tif");

    // A failed decode leaves the bitmap with its header only, and TiffErrText empty.
    TiffBuilder tiff;
    const uint32_t stripOffset = tiff.add(bitsToBytes("1000"));
    folder.write("bad.tif", tiff.bytes());
    EXPECT_FALSE(DecodeCCITT3(1, static_cast<int32_t>(stripOffset), 16, 1, 1, "bad.tif"));
    EXPECT_EQ(TiffErrText, "");
    EXPECT_EQ(TempFolder::read(folder.file("temp1.bmp")).size(), 62u);

    // A strip that runs past the end of the file.
    TiffBuilder shortFile;
    const uint32_t shortOffset = shortFile.add(bitsToBytes(kEol + "1011"));
    folder.write("short.tif", shortFile.bytes());
    EXPECT_FALSE(DecodeCCITT3(1, static_cast<int32_t>(shortOffset), 16, 1, 100, "short.tif"));
    EXPECT_EQ(console.list.items.back(), "Decode Page Error");

    EXPECT_FALSE(DecodeCCITT3(9, static_cast<int32_t>(stripOffset), 16, 1, 1, "bad.tif"));
    EXPECT_EQ(console.list.items.back(), "DecodeCCITT3 Error");
}
