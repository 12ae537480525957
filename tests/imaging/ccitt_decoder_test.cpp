#include <gtest/gtest.h>

#include "imaging/bitmap_headers.h"
#include "imaging/ccitt_decoder.h"
#include "tests/imaging/test_bytes.h"
#include "tests/support/fake_status_list.h"

using imagingtest::bitsToBytes;
using imagingtest::hex;
using imagingtest::kEol;
using imagingtest::kFixtures;
using imagingtest::readFile;
using testsupport::CapturedConsole;

namespace {

struct Decoded {
    bool ok = false;
    std::string rows;                // bitmap rows, bottom row first
    std::vector<std::string> lines;  // console lines
};

Decoded decode(int32_t width, int32_t height, const std::vector<std::string>& strips) {
    CapturedConsole console;
    Group3Decoder decoder(width, height);
    Decoded result;
    result.ok = decoder.DecodePage(strips.size(), [&](size_t index) -> std::string_view { return strips.at(index); });
    result.rows = decoder.bitmapRows();
    result.lines = console.list.items;
    return result;
}

Decoded decode(int32_t width, int32_t height, const std::string& strip) {
    return decode(width, height, std::vector<std::string>{strip});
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

TEST(Group3Decoder, TwoDimensionalCodingIsNoPicture) {
    // Taken as one-dimensional coding, its lines run on far past their rows.
    const Bilevel twin = readPbm(kFixtures + "/pattern.pbm");
    const Decoded decoded = decode(twin.width, twin.height, readFile(kFixtures + "/pattern_g3_2d.bin"));
    EXPECT_FALSE(decoded.ok);
    EXPECT_EQ(decoded.lines, std::vector<std::string>{"line too long"});
}

TEST(Group3Decoder, LinesRowsAndFaults) {
    const std::string white1728 = "010011011";
    const std::string white0 = "00110101";
    const std::string black0 = "0000110111";
    std::string emptyLines;
    for (int line = 0; line < 2500; ++line)
        emptyLines += kEol;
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
        // A page whose every line is damaged is refused.
        {"white bits that form no code", 16, 1, kEol + "0000000011111", false,
         {"CCITT lines damaged: 1 of 1"}, ""},
        // Extended make-up codes, the same for both colours: the top row is white 1984 + 1 and
        // black 63, the bottom row white 0 and black 2048 + 0.
        {"extended make-up codes of both colours", 2048, 2,
         kEol + "000000010010" + "000111" + "000001100111" + kEol + white0 + "000000010011" + black0, true, {},
         std::string(2 * 256, '0') + std::string(2 * 248, 'F') + "80" + std::string(14, '0')},
        {"a run of 2560 is read, and is too long for any line", 2048, 1, kEol + "000000011111" + white0, false,
         {"line too long"}, ""},
        // A damaged line keeps its pixels up to the damage and is white after it; the next line
        // goes on below it from the next EOL.
        {"an invalid code damages only its line", 8, 3,
         kEol + "1011" + "011" + kEol + white0 + "10" + "0000000011111" + "1011" + kEol + white0 + "000101" + kEol,
         true, {"CCITT lines damaged: 1 of 3"}, "00000000" "1F000000" "F0000000"},
        // The strip ends after the top row: the rows below it stay black.
        {"a short strip leaves the lower rows black", 16, 3, kEol + "1011" + "000101" + "1011" + kEol, true,
         {}, "00000000" "00000000" "F00F0000"},
        // Empty lines, such as the EOLs that end a page, complete no row.
        {"empty lines complete no row", 8, 2,
         kEol + "1011" + "011" + kEol + kEol + kEol + kEol + "1000" + "0011" + kEol + kEol + kEol, true, {},
         "E0000000" "F0000000"},
        // A line of 15 pixels is damaged: its row is white after them, and the next line goes to
        // the row below.
        {"a line short of its row loses only its row", 16, 2,
         kEol + "110101" + black0 + kEol + "1011" + "0000111" + kEol, true, {"CCITT lines damaged: 1 of 2"},
         "F0000000" "FFFF0000"},
        // Pixels past the end of a row are dropped; they never reach the row above.
        {"a line longer than its row", 8, 2, kEol + "1011" + "011" + kEol + "101010" + kEol, true,
         {"CCITT lines damaged: 1 of 2"}, "FF000000" "F0000000"},
        {"lines below the last row", 8, 1, kEol + "1011" + "011" + kEol + "1000" + "0011" + kEol, true,
         {"OutPutPixels Error"}, "F0000000"},
        // Lines of 1732 pixels fill rows of 1732: 216 bytes and a half, padded to 220.
        {"a width that is no multiple of 8", 1732, 2,
         kEol + white1728 + "1011" + kEol + white1728 + "1011" + kEol, true, {},
         std::string(2 * 216, 'F') + "F0000000" + std::string(2 * 216, 'F') + "F0000000"},
        {"a page wider than the longest line is refused", 2289, 1, kEol, false,
         {"CCITT page 2289 x 1: wider than 2288 pixels"}, ""},
        {"a page taller than the most lines is refused", 8, 2498, kEol, false,
         {"CCITT page 8 x 2498: more than 2497 rows"}, ""},
        {"the page's widest and tallest is taken", 2288, 2497, kEol, true, {}, ""},
        {"a strip of more lines than the decoder reads", 8, 1, emptyLines, false,
         {"CCITT page 8 x 1: more than 2497 lines"}, ""},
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

TEST(Group3Decoder, StripsContinueThePage) {
    // 8 pixels wide: white 4 and black 4, white 8, black 8 (white 0 first).
    const std::string half = "1011" "011";
    const std::string white = "10011";
    const std::string black = "00110101" "000101";
    struct Case {
        const char* what;
        std::vector<std::string> bits;
        bool ok;
        std::vector<std::string> lines;
        std::string rows;  // bottom row first
    };
    const Case cases[] = {
        // A strip's last line needs no EOL: the next strip goes on in the row below.
        {"strips of one row each", {kEol + half, kEol + white, kEol + black}, true, {},
         "00000000" "FF000000" "F0000000"},
        {"strips of several rows", {kEol + half + kEol + white + kEol, kEol + black + kEol}, true, {},
         "00000000" "FF000000" "F0000000"},
        {"each strip opens with an EOL", {kEol + half, white + kEol}, false,
         {"Compressed file missing initial EOL"}, ""},
        {"no strip at all", {}, false, {"Compressed file missing initial EOL"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> strips;
        for (const std::string& bits : c.bits)
            strips.push_back(bitsToBytes(bits));
        const Decoded decoded = decode(8, 3, strips);
        EXPECT_EQ(decoded.ok, c.ok);
        EXPECT_EQ(decoded.lines, c.lines);
        if (!c.rows.empty()) {
            EXPECT_EQ(hex(decoded.rows), c.rows);
        }
    }
}
