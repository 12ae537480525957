/*
 * Tests TAG SHOW, which passes the first directory's entries to the windows in one showTags call,
 * as a heading, a blank line and one formatted line per entry. The expected lines show the layout:
 * a name when the tag has one, then the tag, type and count in hex, the value field in two hex
 * halves, and a value text where one is given. Other cases cover files that give no listing, a
 * directory longer than the reader's buffer, and a MICR text running past the end of the file.
 * That last case is a trapped error, which stops port 1's script.
 */
#include <gtest/gtest.h>

#include "imaging/tag_listing.h"
#include "imaging/tiff_lines.h"
#include "imaging/tiff_state.h"
#include "tests/imaging/image_tools_fixture.h"

using imagingtest::Entry;
using imagingtest::ImageToolsTest;
using imagingtest::longEntry;
using imagingtest::shortEntry;
using imagingtest::TiffBuilder;

using TagListing = ImageToolsTest;

TEST_F(TagListing, ListsTheFirstDirectoryWhereverItLies) {
    TiffBuilder tiff;
    // The MICR text is the first thing after the 8-byte header, at offset 8, and its 12 bytes end
    // with the terminator.
    const uint32_t micr = tiff.add(std::string("T123456789T\0", 12));
    // The strip follows at 8 + 12 = 20, which is the StripOffSet value listed below as 0000 0014.
    const uint32_t strip = tiff.add("abcdefgh");
    tiff.add(std::string(40000, '\0'));  // the directory lies past offset 32767
    tiff.addDirectory({
        longEntry(0x0100, 1728),
        shortEntry(0x0101, 2),
        shortEntry(0x0103, 1),
        longEntry(0x0111, strip),
        longEntry(0x0116, 0xFFFFFFFF),   // RowsPerStrip's default: all rows in one strip
        Entry{0x0117, 1, 1, 0x08000000}, // a BYTE: no value text
        longEntry(0x0999, 5),            // a tag with no name
        Entry{0xFDEA, 2, 12, micr},
    });
    put("tags.tif", tiff);

    ASSERT_TRUE(ProcessTiffFile(1, "TAG SHOW tags.tif")) << TiffErrText;
    // The listing must arrive as exactly one window call, so the test stops here if any other call
    // came first.
    ASSERT_EQ(windows.calls, std::vector<std::string>{"tags"});
    // Width's LONG 1728 is shown as 0000 06C0. Height's SHORT sits in the upper half of the value
    // field, so 0002 0000 lists as 2. The BYTE entry and the unnamed tag get no value text, and
    // the MICR line shows the text found at offset 8 without its terminator.
    const std::vector<std::string> expected = {
        " Tag                   Type     Count   Value/Offset",
        "  ",
        "Width           0100   0004   0000 0001  0000 06C0  1728",
        "Height          0101   0003   0000 0001  0002 0000  2",
        "Compression     0103   0003   0000 0001  0001 0000  ",
        "StripOffSet     0111   0004   0000 0001  0000 0014  20",
        "RowsPerStrip    0116   0004   0000 0001  FFFF FFFF  4294967295",
        "StripByteCount  0117   0001   0000 0001  0800 0000    ",
        "                0999   0004   0000 0001  0000 0005  ",
        "MICR Data       FDEA   0002   0000 000C  0000 0008  T123456789T",
    };
    EXPECT_EQ(windows.tagLines, expected);
}

TEST_F(TagListing, FilesWithoutAListing) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    };
    // A header whose directory offset is zero gets the same text as a little-endian one. A
    // directory offset beyond the file fails later, in the reader.
    const Case cases[] = {
        {"a little-endian file", std::string("II*\0\x08\0\0\0\0\0", 10),
         "Invalid or unsupported TIFF header"},
        {"a header that names no directory", std::string("MM\0*\0\0\0\0", 8),
         "Invalid or unsupported TIFF header"},
        {"a directory past the end", std::string("MM\0*\0\0\x10\0", 8),
         "modTiff, bEndian Error 9: Subscript out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("bad.tif", c.bytes);
        EXPECT_FALSE(ProcessTiffFile(1, "TAG SHOW bad.tif"));
        EXPECT_EQ(TiffErrText, c.error);
        // A file refused before the listing makes no window call at all.
        EXPECT_TRUE(windows.calls.empty());
    }
}

TEST_F(TagListing, EntriesCutOffByTheEndOfTheBufferAreLeftOut) {
    // 171 entries: the last one's value and the next-directory field lie past the buffer.
    TiffBuilder tiff;
    // Every entry is 12 bytes, so the directory is 2 + 12 × 171 + 4 = 2058 bytes long.
    std::vector<Entry> entries(171, longEntry(0x0999, 1));
    // Only the first entry has a named tag, so its line is the one checked in full.
    entries[0] = longEntry(0x0100, 8);
    tiff.addDirectory(entries);
    put("long.tif", tiff);
    ASSERT_TRUE(ProcessTiffFile(1, "TAG SHOW long.tif")) << TiffErrText;
    // The call still succeeds, listing the heading, the blank line and 170 entries.
    ASSERT_EQ(windows.tagLines.size(), 2u + 170u);
    EXPECT_EQ(windows.tagLines[2], "Width           0100   0004   0000 0001  0000 0008  8");
}

TEST_F(TagListing, MicrTextPastTheEndOfTheFileIsATrappedError) {
    TiffBuilder tiff;
    // The MICR entry claims 400 bytes at offset 8, but the file ends after its one directory, at 8
    // + 2 + 12 + 4 = 26 bytes.
    tiff.addDirectory({Entry{0xFDEA, 2, 400, 8}});
    put("cut.tif", tiff);
    EXPECT_FALSE(ProcessTiffFile(1, "TAG SHOW cut.tif"));
    EXPECT_EQ(TiffErrText, "modTiff, ProcessTiffFile Error 62: Input past end of file");
    // Unlike the reader errors above, this error is trapped and stops the port's script, and no
    // partial listing reaches the windows.
    EXPECT_TRUE(PortWork[1].PortStopFlag);
    EXPECT_TRUE(windows.calls.empty());
}
