/*
 * Tests the big-endian TIFF reader, which works through globals: each case loads TiffBuffer,
 * resets TiffErrText and the image fields, and calls VerifyHeaderOK, CalcEntriesOffset or bEndian.
 * It then checks the result, the globals that call fills and the exact error text. The directory
 * helper lays a directory at buffer offset 0, so bEndian(0) reads it and leaves IfdPosition on its
 * next-directory field, which CalcEntriesOffset follows. Fields groups the read values into one
 * comparable value that prints on failure.
 */
#include <gtest/gtest.h>

#include "imaging/tiff_reader.h"
#include "imaging/tiff_state.h"
#include "tests/imaging/tiff_builder.h"

using imagingtest::Entry;
using imagingtest::longEntry;
using imagingtest::putBigEndian;
using imagingtest::shortEntry;

namespace {

// A directory as it lies in the buffer: count, entries, next-directory offset.
std::string directory(const std::vector<Entry>& entries, uint32_t next = 0) {
    // Two bytes of count, twelve per entry and four for the next offset: three entries give 2 + 36
    // + 4 = 42 bytes.
    std::string bytes(2 + 12 * entries.size() + 4, '\0');
    putBigEndian(bytes, 0, static_cast<uint32_t>(entries.size()), 2);
    for (size_t i = 0; i < entries.size(); ++i) {
        putBigEndian(bytes, 2 + 12 * i, entries[i].tag, 2);
        putBigEndian(bytes, 2 + 12 * i + 2, entries[i].type, 2);
        putBigEndian(bytes, 2 + 12 * i + 4, entries[i].count, 4);
        putBigEndian(bytes, 2 + 12 * i + 8, entries[i].value, 4);
    }
    putBigEndian(bytes, 2 + 12 * entries.size(), next, 4);
    return bytes;
}

struct Fields {
    // MicrOffset and MicrCount come from the value and count of tag 65002; StripOffsets and
    // StripByteCounts are whole entries, so only their field is compared.
    int32_t width, length, compression, stripOffset, stripBytes, micrOffset, micrCount;
    bool operator==(const Fields&) const = default;
};

Fields fields() {
    return {ImageWidth,    ImageLength, Compression, static_cast<int32_t>(StripOffsets.field),
            static_cast<int32_t>(StripByteCounts.field), MicrOffset, MicrCount};
}

std::ostream& operator<<(std::ostream& out, const Fields& f) {
    return out << f.width << " " << f.length << " " << f.compression << " " << f.stripOffset << " "
               << f.stripBytes << " " << f.micrOffset << " " << f.micrCount;
}

} // namespace

TEST(TiffReader, HeaderMustBeBigEndianTiff) {
    struct Case {
        std::string bytes;
        bool ok;
    };
    const Case cases[] = {
        {std::string("MM\0*\0\0\0\x08", 8), true},
        {std::string("MM\x01*", 4), true},                    // byte 2 is not looked at
        {std::string("II*\0\x08\0\0\0", 8), false},           // little-endian files are not read
        {std::string("MM\0+\0\0\0\x08", 8), false},
        {std::string("MI\0*\0\0\0\x08", 8), false},
        {"MM", false},                                        // a file too short for a header
        {"", false},
    };
    for (const Case& c : cases) {
        TiffBuffer = c.bytes;
        TiffErrText.clear();
        // Only bytes 0, 1 and 3 decide the result, so four bytes are enough and a shorter buffer
        // fails.
        EXPECT_EQ(VerifyHeaderOK(), c.ok) << c.bytes;
        // The text stays even on success; reading the first directory clears it.
        EXPECT_EQ(TiffErrText, "Invalid or unsupported TIFF header");
    }
}

TEST(TiffReader, DirectoryOffsets) {
    struct Case {
        std::string bytes;
        int32_t position;
        bool ok;
        int32_t offset;
        std::string error;
    };
    const Case cases[] = {
        {std::string("MM\0*\0\0\x01\x08", 8), 4, true, 264, ""},
        {std::string("MM\0*\x7F\xFF\xFF\xFF", 8), 4, true, 0x7FFFFFFF, ""},
        {std::string("MM\0*\x80\0\0\0", 8), 4, false, -1, "modTiff, CalcEntriesOffset 6: Overflow"},
        {std::string("MM\0*\0\0\0", 7), 4, false, -1, "modTiff, CalcEntriesOffset 9: Subscript out of range"},
    };
    for (const Case& c : cases) {
        TiffBuffer = c.bytes;
        TiffErrText.clear();
        IfdPosition = -1;
        // The four bytes at position are read as a big-endian offset: 00 00 01 08 gives 264. A top
        // bit set is refused as an overflow and a short buffer as out of range; either way
        // IfdPosition keeps its -1.
        EXPECT_EQ(CalcEntriesOffset(c.position), c.ok);
        EXPECT_EQ(IfdPosition, c.offset);
        EXPECT_EQ(TiffErrText, c.error);
    }
}

TEST(TiffReader, ReadsTheTagsItUsesFromTheirValueFields) {
    struct Case {
        const char* what;
        std::string buffer;
        bool ok;
        Fields expected;
        std::string error;
    };
    const std::vector<Entry> image = {longEntry(256, 1728), longEntry(257, 96), shortEntry(259, 3),
                                      longEntry(273, 8), longEntry(279, 4000),
                                      Entry{65002, 2, 20, 5000}, longEntry(262, 1)};
    const std::string cut = directory(image);
    // The cut cases trim the seven-entry directory: 2 + 12 * 3 + 9 = 47 bytes ends one byte into
    // tag 273's value field, after three tags are set; 26 bytes ends right after the second entry,
    // so the third entry's header cannot be read. A LONG compression of 3 reads as 0 while a SHORT
    // width reads as its value.
    const Case cases[] = {
        {"LONG sizes and strips, SHORT compression", directory(image), true,
         {1728, 96, 3, 8, 4000, 5000, 20}, ""},
        {"compression stored as LONG 3 reads as 0", directory({longEntry(259, 3)}), true,
         {0, 0, 0, 0, 0, 0, 0}, ""},
        {"compression 5 as SHORT", directory({shortEntry(259, 5)}), true, {0, 0, 5, 0, 0, 0, 0}, ""},
        {"a SHORT width reads as itself", directory({shortEntry(256, 1728)}), true,
         {1728, 0, 0, 0, 0, 0, 0}, ""},
        {"a value with its top bit set", directory({longEntry(257, 0x80000000)}), false,
         {0, 0, 0, 0, 0, 0, 0}, "Unable to Calc Tiff value 6: Overflow"},
        {"a SHORT with its top bit set", directory({shortEntry(257, 0x8000)}), true,
         {0, 32768, 0, 0, 0, 0, 0}, ""},
        {"a directory cut off inside an entry's value", cut.substr(0, 2 + 12 * 3 + 9), false,
         {1728, 96, 3, 0, 0, 0, 0}, "Unable to Calc Tiff value 9: Subscript out of range"},
        {"a directory cut off between entries", cut.substr(0, 2 + 12 * 2), false, {1728, 96, 0, 0, 0, 0, 0},
         "modTiff, GetValueOK Error 9: Subscript out of range"},
        {"an empty buffer", "", false, {0, 0, 0, 0, 0, 0, 0},
         "modTiff, bEndian Error 9: Subscript out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetImageFields();
        TiffBuffer = c.buffer;
        // A stale text shows that a successful read clears it and a failed one replaces it.
        TiffErrText = "an earlier error";
        EXPECT_EQ(bEndian(0), c.ok);
        EXPECT_EQ(fields(), c.expected);
        EXPECT_EQ(TiffErrText, c.error);
        if (c.ok) {
            // The next-directory field is the last four bytes that directory() wrote.
            EXPECT_EQ(IfdPosition, static_cast<int32_t>(c.buffer.size()) - 4);
        }
    }
}

TEST(TiffReader, ImageTagsByTheirFieldType) {
    // SHORT values sit in the first two bytes of their field, and the other two do not count.
    const std::vector<Entry> entries = {
        Entry{262, 3, 1, 0x00010002}, Entry{266, 3, 1, 0x00020005},   longEntry(277, 3),
        longEntry(278, 70000),        longEntry(292, 5),              Entry{273, 3, 2, 0x00080010},
        Entry{279, 4, 3, 0x00000100}, Entry{258, 3, 3, 0x00000200},
    };
    // Entry{262, 3, 1, 0x00010002} must give Photometric 1 and 0x00020005 FillOrder 2, while LONG
    // 70000 for tag 278 is read whole.
    ResetImageFields();
    TiffBuffer = directory(entries);
    ASSERT_TRUE(bEndian(0)) << TiffErrText;
    EXPECT_EQ(Photometric, 1);
    EXPECT_EQ(SamplesPerPixel, 3);
    EXPECT_EQ(FillOrder, 2);
    EXPECT_EQ(RowsPerStrip, 70000);
    EXPECT_EQ(T4Options, 5);
    // The strip entries and the bits per sample keep type, count and field, for their values
    // may lie elsewhere in the file.
    EXPECT_EQ(StripOffsets.type, 3);
    EXPECT_EQ(StripOffsets.count, 2);
    EXPECT_EQ(StripOffsets.field, 0x00080010u);
    EXPECT_EQ(StripByteCounts.type, 4);
    EXPECT_EQ(StripByteCounts.count, 3);
    EXPECT_EQ(StripByteCounts.field, 0x100u);
    EXPECT_EQ(BitsPerSample.type, 3);
    EXPECT_EQ(BitsPerSample.count, 3);
    EXPECT_EQ(BitsPerSample.field, 0x200u);
}

TEST(TiffReader, DirectoryFillsTheBufferToItsLastByte) {
    // 170 entries end the directory's next-directory field at buffer index 2045.
    std::vector<Entry> entries(170, longEntry(700, 1));
    // Tag 700 is not kept by the reader, so these entries only fill space.
    entries[0] = longEntry(256, 64);
    TiffBuffer = directory(entries, 4242);
    // Zero padding up to kTiffBufferSize.
    TiffBuffer.resize(kTiffBufferSize, '\0');
    ASSERT_TRUE(bEndian(0));
    // 2 + 12 * 170 = 2042, the start of the next-directory field.
    EXPECT_EQ(IfdPosition, 2042);
    ASSERT_TRUE(CalcEntriesOffset(IfdPosition));
    EXPECT_EQ(IfdPosition, 4242);

    // A 171st entry of a tag not in use is passed over, but the next-directory field lies
    // beyond the buffer.
    entries.push_back(longEntry(700, 1));
    TiffBuffer = directory(entries).substr(0, kTiffBufferSize);
    ASSERT_TRUE(bEndian(0));
    // 2 + 12 * 171 = 2054: the unused tag is passed over, so bEndian still succeeds, and only
    // reading the offset there runs out of the buffer.
    EXPECT_EQ(IfdPosition, 2054);
    EXPECT_FALSE(CalcEntriesOffset(IfdPosition));
    EXPECT_EQ(TiffErrText, "modTiff, CalcEntriesOffset 9: Subscript out of range");
}
