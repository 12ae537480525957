/*
 * Tests the MICR lines of ProcessTiffFile on files built with TiffBuilder and read through port 1.
 * Each directory's MICR text, field 0xFDEA, goes to the captured console on VIEW or to the fake
 * windows on SHOW, and one hide call follows in both cases. The tests also check that a directory
 * chain leading back on itself stops at the first repeat, and that reader errors set TiffErrText
 * and return false without stopping the port's script.
 */
#include <gtest/gtest.h>

#include "imaging/tiff_lines.h"
#include "imaging/tiff_state.h"
#include "tests/imaging/image_tools_fixture.h"

using imagingtest::Entry;
using imagingtest::ImageToolsTest;
using imagingtest::imageEntries;
using imagingtest::longEntry;
using imagingtest::TiffBuilder;

namespace {

// Three directories: MICR texts of count 10 and 1, then none. The texts lie at the start of the
// file, far before the directories, which follow a long strip.
TiffBuilder threeCheques() {
    TiffBuilder tiff;
    // The stored count of 10 includes the closing zero byte, which the console line leaves out.
    const uint32_t first = tiff.add(std::string("123456789\0", 10));
    // A text that is only the closing zero byte leaves nothing once that byte is dropped. The test
    // expects this as a console line of two blanks under VIEW and as an empty micr call under
    // SHOW.
    const uint32_t second = tiff.add(std::string("\0", 1));
    // The 6000-byte strip puts every directory far after the texts, so each text is read from an
    // offset well before its own directory.
    const uint32_t strip = tiff.add(std::string(6000, 'p'));
    std::vector<Entry> entries = imageEntries(100, 60, strip, 6000);
    entries.push_back(Entry{0xFDEA, 2, 10, first});
    tiff.addDirectory(entries);
    // Replacing the last entry keeps the image entries and gives the second directory the one-byte
    // text. After pop_back the third directory has no MICR field and adds neither a console line
    // nor a micr call.
    entries.back() = Entry{0xFDEA, 2, 1, second};
    tiff.addDirectory(entries);
    entries.pop_back();
    tiff.addDirectory(entries);
    return tiff;
}

} // namespace

using MicrText = ImageToolsTest;

TEST_F(MicrText, EachDirectorysTextGoesToTheConsoleOrTheImageWindow) {
    TiffBuilder tiff = threeCheques();
    put("cheques.tif", tiff);

    ASSERT_TRUE(ProcessTiffFile(1, "MICR VIEW cheques.tif")) << TiffErrText;
    // The terminator is left out; an empty text is an empty console line.
    EXPECT_EQ(console.list.items, (std::vector<std::string>{"123456789", "  "}));
    // VIEW sends the texts only to the console; the windows see just the closing hide call.
    EXPECT_EQ(windows.calls, std::vector<std::string>{"hide micr"});

    windows.calls.clear();
    ASSERT_TRUE(ProcessTiffFile(1, "MICR SHOW cheques.tif")) << TiffErrText;
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"micr 123456789", "micr ", "hide micr"}));
    // The console is not cleared between the two calls, so its size of 2 shows that SHOW wrote no
    // lines of its own.
    EXPECT_EQ(console.list.items.size(), 2u);
}

TEST_F(MicrText, ChainThatLeadsBackEndsAtTheFirstRepeat) {
    TiffBuilder tiff;
    const uint32_t text = tiff.add(std::string("12\0", 3));
    // Both directories point at the same three bytes. Count 3 yields "12", and count 2 yields "1",
    // since the last counted byte is dropped as the terminator would be.
    const uint32_t first = tiff.addDirectory({Entry{0xFDEA, 2, 3, text}});
    tiff.addDirectory({Entry{0xFDEA, 2, 2, text}});
    // linkTo points the second directory's next field back at the first, so the walk stops there
    // instead of listing the two texts again.
    tiff.linkTo(first);
    put("loop.tif", tiff);
    ASSERT_TRUE(ProcessTiffFile(1, "MICR VIEW loop.tif")) << TiffErrText;
    EXPECT_EQ(console.list.items, (std::vector<std::string>{"12", "1"}));
}

TEST_F(MicrText, ReaderErrorsEndTheLine) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
        std::vector<std::string> lines;
    };
    // Only the little-endian file gets a console line explaining the refusal; the other two fail
    // inside the reader and leave the console empty.
    const Case cases[] = {
        {"a little-endian file", std::string("II*\0\x08\0\0\0\0\0", 10),
         "Invalid or unsupported TIFF header", {"Little-endian TIFF not read: only big-endian (MM)"}},
        {"a directory past the end", std::string("MM\0*\0\0\x10\0", 8),
         "modTiff, bEndian Error 9: Subscript out of range", {}},
        {"a MICR field with its top bit set",
         std::string("MM\0*\0\0\0\x08\0\x01\xFD\xEA\0\x02\0\0\0\x02\x80\0\0\0", 22),
         "Unable to Calc Tiff value 6: Overflow", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.list.items.clear();
        folder.write("bad.tif", c.bytes);
        EXPECT_FALSE(ProcessTiffFile(1, "MICR VIEW bad.tif"));
        EXPECT_EQ(TiffErrText, c.error);
        EXPECT_EQ(console.list.items, c.lines);
        // These errors reach the caller only through the false result and TiffErrText; none of
        // them sets the port's stop flag.
        EXPECT_FALSE(PortWork[1].PortStopFlag);
    }
}
