#include "imaging/tiff_reader.h"

#include "imaging/tiff_state.h"
#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "script/file_procedures.h"
#include "script/engine_pass.h"
#include "script/file_table.h"
#include "script/port_state.h"
#include "script/procedure_error.h"

using platform::RuntimeError;

namespace {

constexpr int kTagImageWidth = 256;
constexpr int kTagImageLength = 257;
constexpr int kTagCompression = 259;
constexpr int kTagStripOffsets = 273;
constexpr int kTagStripByteCounts = 279;
constexpr int kTagMicrText = 65002;
constexpr int kEntrySize = 12;

uint8_t bufferByte(int64_t position) {
    if (position < 0 || position >= static_cast<int64_t>(TiffBuffer.size()))
        throw RuntimeError(platform::kSubscriptOutOfRange);
    return static_cast<uint8_t>(TiffBuffer[static_cast<size_t>(position)]);
}

int32_t bufferLong(int64_t position) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | bufferByte(position + i);
    if (value & 0x80000000u)
        throw RuntimeError(platform::kOverflow);
    return static_cast<int32_t>(value);
}

// A SHORT 3 stored as 0003 0000 reads as 196608; divided by 65535 and rounded it gives 3 again.
// 65535 is odd, so no quotient lies halfway between two whole numbers.
int32_t shortFromValueField(int32_t value) {
    return static_cast<int32_t>((2 * static_cast<int64_t>(value) + 65535) / (2 * 65535));
}

} // namespace

void ReadTiffBuffer(int fileNum, int64_t offset) {
    fileTable().seek(fileNum, offset);
    TiffBuffer = fileTable().read(fileNum, kTiffBufferSize);
}

bool VerifyHeaderOK() {
    TiffErrText = "Invalid or unsupported TIFF header";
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
        IfdPosition = 0;
        const int32_t count = bufferByte(start) * 256 + bufferByte(int64_t{start} + 1);
        for (int32_t i = 0; i < count; ++i)
            if (!GetValueOK(start + 2, i))
                return false;
        IfdPosition = start + 2 + kEntrySize * count;
        return TiffErrText.empty();
    } catch (...) {
        TiffErrText = procedureErrorText("modTiff, bEndian Error ");
        return false;
    }
}

bool GetValueOK(int32_t base, int32_t index) {
    try {
        const int64_t entry = int64_t{base} + int64_t{kEntrySize} * index;
        const int tag = bufferByte(entry) * 256 + bufferByte(entry + 1);
        const int32_t relative = kEntrySize * index;
        switch (tag) {
        case kTagImageWidth:
            ImageWidth = CalcTiffValue(base, relative);
            break;
        case kTagImageLength:
            ImageLength = CalcTiffValue(base, relative);
            break;
        case kTagCompression:
            Compression = shortFromValueField(CalcTiffValue(base, relative));
            break;
        case kTagStripOffsets:
            StripOffset = CalcTiffValue(base, relative);
            break;
        case kTagStripByteCounts:
            StripByteCount = CalcTiffValue(base, relative);
            break;
        case kTagMicrText:
            MicrOffset = CalcTiffValue(base, relative);
            MicrCount = CalcTiffValue(base, relative - 4);
            break;
        default:
            break;
        }
        return TiffErrText.empty();
    } catch (...) {
        TiffErrText = procedureErrorText("modTiff, GetValueOK Error ");
        return false;
    }
}

int32_t CalcTiffValue(int32_t base, int32_t relative) {
    try {
        return bufferLong(int64_t{base} + relative + 8);
    } catch (...) {
        TiffErrText = procedureErrorText("Unable to Calc Tiff value ");
        return 0;
    }
}

int OpenTiffForPort(int port, std::string& name) {
    if (!GetCompletePath(name, portRecord(port).ScriptFile)) {
        TiffErrText = "Invalid TIFF file Name";
        return 0;
    }
    if (!OpenFile(name, kBinaryRead)) {
        TiffErrText = FileErrText;
        return 0;
    }
    return FileNum;
}

std::string ReadMicrText(int fileNum) {
    if (MicrCount < 2)
        return {};
    const int64_t length = MicrCount - 1;
    if (MicrOffset + length > fileTable().length(fileNum))
        throw RuntimeError(platform::kInputPastEndOfFile);
    fileTable().seek(fileNum, MicrOffset);
    return fileTable().read(fileNum, static_cast<size_t>(length));
}

void YieldBetweenDirectories() {
    const EngineHold hold;
    platform::dispatcher().pump();
}

ScopedFile::~ScopedFile() {
    if (number_ != 0)
        CloseFile(number_);
}
