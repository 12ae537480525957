/*
 * Builds the tag window's listing from the directory bytes in TiffBuffer and shows it. ListTags
 * reads the entry count from the buffer's first two bytes and then each 12-byte entry after them,
 * taking every number as big-endian. DescribeTag names each entry from tagKinds and picks its
 * value text. ShowTags reads the header and then the first directory into TiffBuffer before
 * calling ListTags.
 */
#include "imaging/tag_listing.h"

#include <map>

#include "imaging/image_windows.h"
#include "imaging/tiff_reader.h"
#include "imaging/tiff_state.h"

namespace {

constexpr int32_t kEntrySize = 12;
constexpr int kTypeShort = 3;
constexpr int kTypeLong = 4;
constexpr int kTagMicrText = 0xFDEA;

uint32_t bigEndianAt(size_t position, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | static_cast<uint8_t>(TiffBuffer[position + static_cast<size_t>(i)]);
    return value;
}

// Entries follow the 2-byte count: with base 2, entry 3 starts at 2 + 12 × 3 = 38.
size_t entryStart(int32_t base, int32_t index) {
    return static_cast<size_t>(base) + static_cast<size_t>(kEntrySize) * static_cast<size_t>(index);
}

uint32_t entryNumber(int32_t base, int32_t index, int at, int count) {
    return bigEndianAt(entryStart(base, index) + static_cast<size_t>(at), count);
}

// Bytes `at` to `at` + 1 of an entry as four upper-case hex digits.
std::string entryHexPair(int32_t base, int32_t index, int at) {
    // Each byte gives two digits, high nibble first: the bytes 0x01 0x00 give "0100".
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (int i = 0; i < 2; ++i) {
        const uint32_t byte = entryNumber(base, index, at + i, 1);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

struct TagKind {
    const char* name;
    bool showsValue;
};

const std::map<int, TagKind>& tagKinds() {
    // Names are padded to 14 characters so the hex columns line up; the flag says whether the
    // value text is filled in.
    static const std::map<int, TagKind> kinds = {
        {0x00FE, {"SubFile Type  ", false}}, {0x0100, {"Width         ", true}},
        {0x0101, {"Height        ", true}},  {0x0103, {"Compression   ", false}},
        {0x0106, {"Photometric   ", false}}, {0x0111, {"StripOffSet   ", true}},
        {0x0116, {"RowsPerStrip  ", true}},  {0x0117, {"StripByteCount", true}},
        {0x011A, {"XResolution   ", false}}, {0x011B, {"YResolution   ", false}},
        {0x0128, {"ResolutionUnit", false}}, {kTagMicrText, {"MICR Data     ", true}},
    };
    return kinds;
}

struct TagColumns {
    std::string TagName;       // 14 characters
    std::string TagValueText;
};

// The value of an entry in decimal.
std::string FormatTagValue(int32_t base, int32_t index) {
    switch (entryNumber(base, index, 2, 2)) {
    case kTypeShort:
        return std::to_string(entryNumber(base, index, 8, 2));
    case kTypeLong:
        return std::to_string(entryNumber(base, index, 8, 4));
    default:
        return "  ";
    }
}

// The columns of entry `index` of the entries starting at buffer position `base`.
TagColumns DescribeTag(int32_t base, int32_t index, const std::string& micrText) {
    const int tag = static_cast<int>(entryNumber(base, index, 0, 2));
    const auto kind = tagKinds().find(tag);
    // An unknown tag gets a blank name column and no value text.
    if (kind == tagKinds().end())
        return {std::string(14, ' '), ""};
    TagColumns columns{kind->second.name, ""};
    if (kind->second.showsValue)
        columns.TagValueText = FormatTagValue(base, index);
    // When the directory has MICR text, that text replaces the decimal value of the MICR entry.
    if (tag == kTagMicrText && MicrOffset != 0)
        columns.TagValueText = micrText;
    return columns;
}

} // namespace

std::vector<std::string> ListTags(const std::string& micrText) {
    std::vector<std::string> lines = {" Tag                   Type     Count   Value/Offset", "  "};
    // A buffer too short to hold the count gives the heading alone.
    if (TiffBuffer.size() < 2)
        return lines;
    const int32_t base = 2;
    const uint32_t count = bigEndianAt(0, 2);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t index = static_cast<int32_t>(i);
        // A count larger than the buffer can hold stops the listing at the last whole entry.
        if (entryStart(base, index) + kEntrySize > TiffBuffer.size())
            break;
        const TagColumns columns = DescribeTag(base, index, micrText);
        // Count and value take four bytes each and are shown as two pairs, so the columns are tag,
        // type, count high, count low, value high and value low.
        lines.push_back(columns.TagName + "  " + entryHexPair(base, index, 0) + "   " +
                        entryHexPair(base, index, 2) + "   " + entryHexPair(base, index, 4) + " " +
                        entryHexPair(base, index, 6) + "  " + entryHexPair(base, index, 8) + " " +
                        entryHexPair(base, index, 10) + "  " + columns.TagValueText);
    }
    return lines;
}

bool ShowTags(int port, const std::string& fileName) {
    ImageToolsRun run;
    if (run.refused())
        return false;
    std::string name = fileName;
    const ScopedFile tiff(StartImageFile(port, name));
    if (tiff.number() == 0)
        return false;
    ReadTiffBuffer(tiff.number(), 0);
    // Only the first directory is listed; a header that names none keeps the header's text.
    if (!VerifyHeaderOK() || !CalcEntriesOffset(4) || IfdPosition == 0)
        return false;
    ReadTiffBuffer(tiff.number(), IfdPosition);
    if (!bEndian(0))
        return false;
    // ReadMicrText is called only when the directory gave a MICR offset; otherwise a MICR entry,
    // if any, shows its number.
    const std::vector<std::string> lines = ListTags(MicrOffset != 0 ? ReadMicrText(tiff.number()) : "");
    if (ImageWindows* windows = imageWindows())
        windows->showTags(lines);
    return true;
}
