/*
 * These tests cover turning uncompressed 8-bit grey TIFF images into 8-bit palette bitmaps, mostly
 * through ProcessTiffFile with an "IMAGE SHOW" command and once by calling TiffToBmp directly.
 * Each test builds a TIFF in memory with TiffBuilder, puts it in the fixture's folder, runs the
 * command and then reads back temp1.bmp or temp2.bmp. The checks cover the header bytes, the grey
 * palette and the bottom-up rows. A refused image must leave one console line, set TiffErrText to
 * "Tiff to BMP Error" and keep an earlier bitmap unchanged. The fixture's console, folder and
 * globals persist through a loop, so each looping test resets the state it checks.
 */
#include <gtest/gtest.h>

#include "imaging/bitmap_headers.h"
#include "imaging/bitmap_writer.h"
#include "imaging/tiff_lines.h"
#include "imaging/tiff_state.h"
#include "script/file_procedures.h"
#include "tests/imaging/image_tools_fixture.h"
#include "tests/imaging/test_bytes.h"

using imagingtest::ImageToolsTest;
using imagingtest::imageEntries;
using imagingtest::longEntry;
using imagingtest::TiffBuilder;
using imagingtest::hex;

namespace {

// A TIFF of one uncompressed image whose strip follows the header.
TiffBuilder oneImage(uint32_t width, uint32_t height, const std::string& strip, uint16_t compression = 1) {
    TiffBuilder tiff;
    // The strip is added before the directory, and the offset returned here is what the
    // directory's strip entry must point at.
    const uint32_t offset = tiff.add(strip);
    tiff.addDirectory(imageEntries(width, height, offset, static_cast<uint32_t>(strip.size()), compression));
    return tiff;
}

} // namespace

using BitmapWriter = ImageToolsTest;

TEST_F(BitmapWriter, WritesHeaderGreyPaletteAndRowsBottomUp) {
    // This is 4 pixels by 2 rows with no padding: the top row is 00 01 02 03 and the bottom row is
    // 10 11 12 13.
    TiffBuilder tiff = oneImage(4, 2, std::string("\x00\x01\x02\x03\x10\x11\x12\x13", 8));
    put("scan.tif", tiff);
    ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW scan.tif")) << TiffErrText;

    const std::string bitmap = fileBytes("temp1.bmp");
    // The size is 1086: a 14-byte file header, a 40-byte info header, 256 palette entries of 4
    // bytes (1024) and 8 pixel bytes.
    ASSERT_EQ(bitmap.size(), 1086u);
    // The header is little-endian. It holds the file size 0x43E (1086), a pixel offset of 0x436
    // (1078), an info header of 40, width 4, height 2, 1 plane, 8 bits, no compression and an
    // image size of 8.
    EXPECT_EQ(hex(bitmap.substr(0, 54)),
              "424D" "3E040000" "0000" "0000" "36040000" "28000000" "04000000" "02000000" "0100" "0800"
              "00000000" "08000000" "00000000" "00000000" "00000000" "00000000");
    // Palette entry i holds blue, green and red all equal to i and a zero byte, so pixel value i
    // shows as grey level i.
    for (int i = 0; i < 256; ++i) {
        const std::string entry = bitmap.substr(54 + 4 * static_cast<size_t>(i), 4);
        const char c = static_cast<char>(i);
        ASSERT_EQ(entry, std::string({c, c, c, '\0'})) << "palette entry " << i;
    }
    // The strip's last row is the bitmap's first: the picture shows upright.
    EXPECT_EQ(hex(bitmap.substr(1078)), "10111213" "00010203");
}

TEST_F(BitmapWriter, OnlyUncompressedGreyBytesAreTakenAsPixels) {
    using imagingtest::Entry;
    using imagingtest::shortEntry;
    struct Case {
        const char* what;
        std::vector<Entry> form;
        std::string refusal;  // the console line; "" = the bytes are shown
    };
    // Tags 259, 258 and 262 are TIFF Compression, BitsPerSample and PhotometricInterpretation.
    // Each case adds them to the same 4x2 image.
    const Case cases[] = {
        {"uncompressed", {shortEntry(259, 1)}, ""},
        {"uncompressed 8-bit grey, black is zero", {shortEntry(259, 1), shortEntry(258, 8), shortEntry(262, 1)}, ""},
        {"white is zero", {shortEntry(259, 1), shortEntry(262, 0)}, ""},
        {"Group 3 stored as LONG, read as 0", {longEntry(259, 3)}, ""},
        {"Huffman", {shortEntry(259, 2)}, "Compression 2 not read: only none or Group 3"},
        {"Group 4", {shortEntry(259, 4)}, "Compression 4 not read: only none or Group 3"},
        {"LZW", {shortEntry(259, 5)}, "Compression 5 not read: only none or Group 3"},
        {"4-bit grey", {shortEntry(259, 1), shortEntry(258, 4)}, "4 bits per sample not read: only 8"},
        {"16-bit grey", {shortEntry(259, 1), longEntry(258, 16)}, "16 bits per sample not read: only 8"},
        {"a palette", {shortEntry(259, 1), shortEntry(262, 3)},
         "Photometric 3 not read: only grey (0 or 1)"},
        {"two samples of 4 bits in the value field", {shortEntry(259, 1), Entry{258, 3, 2, 0x00040004}},
         "2 samples per pixel not read: only 1"},
        {"a Group 3 page of 8-bit samples", {shortEntry(259, 3), shortEntry(258, 8)},
         "8-bit Group 3 image not read: only 1-bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.list.items.clear();
        // An earlier bitmap is written first so that a refusal can be seen to leave it untouched.
        folder.write("temp1.bmp", "an earlier bitmap");
        TiffBuilder tiff;
        const uint32_t offset = tiff.add("ABCDEFGH");
        // Width 4 (tag 256), length 2 (257), one strip at the returned offset (273) and 8 bytes
        // (279). The case's own entries follow these.
        std::vector<Entry> entries = {longEntry(256, 4), longEntry(257, 2), longEntry(273, offset), longEntry(279, 8)};
        entries.insert(entries.end(), c.form.begin(), c.form.end());
        tiff.addDirectory(entries);
        put("raw.tif", tiff);
        if (c.refusal.empty()) {
            ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW raw.tif")) << TiffErrText;
            // "ABCD" is the top row and "EFGH" the bottom one, so the bottom-up bitmap stores EFGH
            // first.
            EXPECT_EQ(fileBytes("temp1.bmp").substr(1078), "EFGHABCD");
            EXPECT_EQ(console.list.items, std::vector<std::string>{});
        } else {
            EXPECT_FALSE(ProcessTiffFile(1, "IMAGE SHOW raw.tif"));
            EXPECT_EQ(TiffErrText, "Tiff to BMP Error");
            EXPECT_EQ(console.list.items, std::vector<std::string>{c.refusal});
            EXPECT_EQ(fileBytes("temp1.bmp"), "an earlier bitmap");
        }
    }
}

// Each directory in the file is converted in turn, the first to temp1.bmp and the second to
// temp2.bmp.
TEST_F(BitmapWriter, EachImageOfAFileGetsItsOwnBitmapReplacingAnEarlierOne) {
    // This leftover is larger than the new bitmap, so the 1086-byte result shows the file was
    // replaced, not overwritten in place.
    folder.write("temp2.bmp", std::string(5000, 'x'));  // left by an earlier run
    TiffBuilder tiff;
    const uint32_t first = tiff.add("abcdefgh");
    tiff.addDirectory(imageEntries(4, 2, first, 8));
    // Any width is converted: rows of 3 bytes are padded to 4.
    const uint32_t second = tiff.add("123456");
    tiff.addDirectory(imageEntries(3, 2, second, 6));
    put("two.tif", tiff);

    ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW two.tif")) << TiffErrText;
    EXPECT_EQ(fileBytes("temp1.bmp").substr(1078), "efghabcd");
    const std::string secondBitmap = fileBytes("temp2.bmp");
    EXPECT_EQ(hex(secondBitmap.substr(2, 4)), "3E040000") << "file size 1078 + 8";
    EXPECT_EQ(hex(secondBitmap.substr(34, 4)), "08000000") << "image size";
    EXPECT_EQ(secondBitmap.substr(1078), std::string("456\0" "123\0", 8));
    // Only one window call is expected, for the first bitmap, even though both images were
    // converted.
    EXPECT_EQ(ImageCount, 2);
    EXPECT_EQ(windows.calls, std::vector<std::string>{"image " + folder.file("temp1.bmp")});
}

// TiffToBmp is called directly here, with the globals set the way the directory reader would leave
// them.
TEST_F(BitmapWriter, RefusesStripsThatTheFileDoesNotHold) {
    struct Case {
        const char* what;
        uint32_t width;
        uint32_t height;
        std::string error;
    };
    const Case cases[] = {
        // 120 bytes from offset 8 run past the strip, the directory and the end of the file.
        {"a strip that runs past the end of the file", 4, 30,
         "modTiff, TiffToBmp Error 62: Input past end of file"},
        {"a bitmap too large for its size field", 65536, 65536, "modTiff, TiffToBmp Error 6: Overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiffBuilder tiff = oneImage(c.width, c.height, "12345678");
        const std::string path = folder.write("short.tif", tiff.bytes());
        ASSERT_TRUE(OpenFile(path, kBinaryRead));
        const int tiffFile = FileNum;
        ImageWidth = static_cast<int32_t>(c.width);
        ImageLength = static_cast<int32_t>(c.height);
        Compression = 1;
        // A single strip at offset 8, where oneImage placed it.
        StripOffsets = {4, 1, 8};
        EXPECT_FALSE(TiffToBmp(tiffFile, path, 1));
        CloseFile(tiffFile);
        EXPECT_EQ(TiffErrText, c.error);
        EXPECT_EQ(fileBytes("temp1.bmp"), "") << "no bitmap is begun";

        // Through the command, the same file fails with only the general message.
        EXPECT_FALSE(ProcessTiffFile(1, "IMAGE SHOW short.tif"));
        EXPECT_EQ(TiffErrText, "Tiff to BMP Error");
    }
}
