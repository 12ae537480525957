/*
 * Reads the structure of a big-endian TIFF from a window of bytes. ReadTiffBuffer loads
 * TiffBuffer; VerifyHeaderOK and CalcEntriesOffset read the header; bEndian walks a directory's
 * entries through GetValueOK, which stores the wanted tags in the globals of tiff_state. The
 * low-level byte readers throw RuntimeError for a position outside the buffer or a long with its
 * top bit set. The public steps catch these throws and turn them into TiffErrText. The same file
 * also holds the guard against nested runs, the yield between directories and the file closer.
 */
#include "imaging/tiff_reader.h"

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "imaging/tiff_state.h"
#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "script/engine_pass.h"
#include "script/file_procedures.h"
#include "script/file_table.h"
#include "script/procedure_error.h"

using platform::RuntimeError;

namespace {

constexpr int kTagImageWidth = 256;
constexpr int kTagImageLength = 257;
constexpr int kTagBitsPerSample = 258;
constexpr int kTagCompression = 259;
constexpr int kTagPhotometric = 262;
constexpr int kTagFillOrder = 266;
constexpr int kTagStripOffsets = 273;
constexpr int kTagSamplesPerPixel = 277;
constexpr int kTagRowsPerStrip = 278;
constexpr int kTagStripByteCounts = 279;
constexpr int kTagT4Options = 292;
constexpr int kTagMicrText = 65002;
// Tag (2 bytes) + type (2) + count (4) + value field (4).
constexpr int kEntrySize = 12;

// A position past what was read raises error 9. A directory cut short by the end of the file, or
// by the 2049-byte window, therefore fails instead of reading stray bytes.
uint8_t bufferByte(int64_t position) {
    if (position < 0 || position >= static_cast<int64_t>(TiffBuffer.size()))
        throw RuntimeError(platform::kSubscriptOutOfRange);
    return static_cast<uint8_t>(TiffBuffer[static_cast<size_t>(position)]);
}

// Big-endian: the bytes 00 00 01 02 give 258.
uint32_t bufferUnsigned(int64_t position) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | bufferByte(position + i);
    return value;
}

int32_t bufferLong(int64_t position) {
    const uint32_t value = bufferUnsigned(position);
    // The result must fit a signed 32-bit number, so a value such as 0x80000000 raises overflow
    // (6).
    if (value & 0x80000000u)
        throw RuntimeError(platform::kOverflow);
    return static_cast<int32_t>(value);
}

// Gives 0 to 65535.
int32_t bufferShort(int64_t position) { return bufferByte(position) * 256 + bufferByte(position + 1); }

// A SHORT 3 stored as 0003 0000 reads as 196608; divided by 65535 and rounded it gives 3 again.
// 65535 is odd, so no quotient lies halfway between two whole numbers.
int32_t shortFromValueField(int32_t value) {
    return static_cast<int32_t>((2 * static_cast<int64_t>(value) + 65535) / (2 * 65535));
}

// Reads a value field with `read`: a failure leaves "Unable to Calc Tiff value <n>: <description>"
// and gives 0.
template <typename Read>
auto valueField(Read read) -> decltype(read()) {
    // On failure it gives the lambda's type's zero: 0 for numbers, false for bool.
    try {
        return read();
    } catch (...) {
        TiffErrText = procedureErrorText("Unable to Calc Tiff value ");
        return 0;
    }
}

bool isShort(int64_t entry) { return bufferShort(entry + 2) == kTiffTypeShort; }

// The number in an entry's value field by its type, unsigned.
uint32_t fieldNumber(int64_t entry) {
    // isShort runs outside valueField, so its error goes to the caller's trap (GetValueOK) and is
    // not turned into 0.
    const bool shortValue = isShort(entry);
    return valueField([&]() -> uint32_t {
        return shortValue ? static_cast<uint32_t>(bufferShort(entry + 8)) : bufferUnsigned(entry + 8);
    });
}

// An entry's type and count as they stand, and its value field as one 32-bit number.
TiffEntryValues entryValues(int64_t entry) {
    TiffEntryValues values;
    // The type and count are read unguarded, so a count with its top bit set throws to GetValueOK.
    values.type = bufferShort(entry + 2);
    values.count = bufferLong(entry + 4);
    values.field = valueField([&] { return bufferUnsigned(entry + 8); });
    return values;
}

} // namespace

void ReadTiffBuffer(int fileNum, int64_t offset) {
    fileTable().seek(fileNum, offset);
    // Near the end of the file this reads fewer than kTiffBufferSize bytes.
    TiffBuffer = fileTable().read(fileNum, kTiffBufferSize);
}

bool VerifyHeaderOK() {
    TiffErrText = "Invalid or unsupported TIFF header";
    if (TiffBuffer.starts_with("II"))
        DisplayLine("Little-endian TIFF not read: only big-endian (MM)");
    // The size is checked before indexing. Byte 2 is not checked, and '*' is 42.
    return TiffBuffer.size() >= 4 && TiffBuffer[0] == 'M' && TiffBuffer[1] == 'M' && TiffBuffer[3] == '*';
}

bool CalcEntriesOffset(int32_t position) {
    try {
        IfdPosition = bufferLong(position);
        return true;
    } catch (...) {
        TiffErrText = procedureErrorText("modTiff, CalcEntriesOffset ");
        return false;
    }
}

bool bEndian(int32_t start) {
    try {
        TiffErrText.clear();
        // Zeroed first, so a directory that fails leaves no stale next-directory position.
        IfdPosition = 0;
        const int32_t count = bufferShort(start);
        for (int32_t i = 0; i < count; ++i)
            if (!GetValueOK(start + 2, i))
                return false;
        // Example: start 0 with 10 entries gives 0 + 2 + 120 = 122, the next-directory field.
        IfdPosition = start + 2 + kEntrySize * count;
        return TiffErrText.empty();
    } catch (...) {
        TiffErrText = procedureErrorText("modTiff, bEndian Error ");
        return false;
    }
}

bool GetValueOK(int32_t base, int32_t index) {
    try {
        // Computed in 64 bits so that a large index cannot overflow the 32-bit position.
        const int64_t entry = int64_t{base} + int64_t{kEntrySize} * index;
        const int tag = bufferByte(entry) * 256 + bufferByte(entry + 1);
        // Passed as an offset from base; TiffFieldValue and CalcTiffValue add base themselves.
        const int32_t relative = kEntrySize * index;
        switch (tag) {
        case kTagImageWidth:
            ImageWidth = TiffFieldValue(base, relative);
            break;
        case kTagImageLength:
            ImageLength = TiffFieldValue(base, relative);
            break;
        case kTagBitsPerSample:
            BitsPerSample = entryValues(entry);
            break;
        case kTagPhotometric:
            Photometric = fieldNumber(entry);
            break;
        case kTagCompression:
            Compression = shortFromValueField(CalcTiffValue(base, relative));
            break;
        case kTagFillOrder:
            FillOrder = fieldNumber(entry);
            break;
        case kTagStripOffsets:
            StripOffsets = entryValues(entry);
            break;
        case kTagSamplesPerPixel:
            SamplesPerPixel = fieldNumber(entry);
            break;
        case kTagRowsPerStrip:
            RowsPerStrip = fieldNumber(entry);
            break;
        case kTagStripByteCounts:
            StripByteCounts = entryValues(entry);
            break;
        case kTagT4Options:
            T4Options = fieldNumber(entry);
            break;
        case kTagMicrText:
            // The value field is at relative + 8. The count field at relative + 4 is reached as
            // (relative - 4) + 8.
            MicrOffset = CalcTiffValue(base, relative);
            MicrCount = CalcTiffValue(base, relative - 4);
            break;
        default:
            break;
        }
        // Failures inside valueField leave text instead of throwing, so the result is read from
        // it.
        return TiffErrText.empty();
    } catch (...) {
        TiffErrText = procedureErrorText("modTiff, GetValueOK Error ");
        return false;
    }
}

int32_t TiffFieldValue(int32_t base, int32_t relative) {
    const int64_t entry = int64_t{base} + relative;
    // If the type cannot be read this gives false and falls through to CalcTiffValue, which fails
    // again and gives 0 with its own text.
    if (valueField([&] { return isShort(entry); }))
        return valueField([&] { return bufferShort(entry + 8); });
    return CalcTiffValue(base, relative);
}

int32_t CalcTiffValue(int32_t base, int32_t relative) {
    return valueField([&] { return bufferLong(int64_t{base} + relative + 8); });
}

int StartImageFile(int port, std::string& name) {
    TiffErrText.clear();
    ImageCount = 0;
    // portRecord may throw for a bad port; that error goes to the caller.
    if (!GetCompletePath(name, portRecord(port).ScriptFile)) {
        TiffErrText = "Invalid TIFF file Name";
        return 0;
    }
    if (!OpenFile(name, kBinaryRead)) {
        TiffErrText = FileErrText;
        return 0;
    }
    // The fields are reset only once the file is open. A failed open leaves them as they were.
    ResetImageFields();
    return FileNum;
}

std::string ReadTiffBytes(int fileNum, int64_t offset, int64_t length) {
    // Checked against the file's length so the read never comes back short. Example: offset 100
    // with length 50 in a 120-byte file raises 62.
    if (offset < 0 || length < 0 || offset + length > fileTable().length(fileNum))
        throw RuntimeError(platform::kInputPastEndOfFile);
    fileTable().seek(fileNum, offset);
    return fileTable().read(fileNum, static_cast<size_t>(length));
}

std::string ReadMicrText(int fileNum) {
    // A count of 1 holds only the terminator; 0 means no tag was read.
    if (MicrCount < 2)
        return {};
    return ReadTiffBytes(fileNum, MicrOffset, int64_t{MicrCount} - 1);
}

namespace {
// One flag for all runs; the tools run on the main thread only.
bool toolsRunning = false;
} // namespace

// refused_ records whether a run was already under way when this one was made. The flag is set
// either way.
ImageToolsRun::ImageToolsRun() : refused_(toolsRunning) { toolsRunning = true; }

ImageToolsRun::~ImageToolsRun() {
    // Only the run that raised the flag lowers it, so a refused nested run leaves the outer run's
    // flag standing.
    if (!refused_)
        toolsRunning = false;
}

bool ImageToolsRun::refused() {
    if (refused_)
        TiffErrText = "Tiff image tools busy with another file";
    return refused_;
}

void YieldBetweenDirectories() {
    const EngineHold hold;
    const std::string ownText = TiffErrText;
    // Any handler may run here, including a refused tool call that rewrites TiffErrText. Hence the
    // text is saved and restored.
    platform::dispatcher().pump();
    TiffErrText = ownText;
}

ScopedFile::~ScopedFile() {
    if (number_ != 0)
        CloseFile(number_);
}
