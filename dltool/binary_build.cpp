/*
 * Turns one command-file line, chosen by its kind, into a record in the open save file, and writes
 * raw bytes to that file through WriteBinaryFile. Kinds 8 and 9 write a start record, let the boot
 * or graphics download run, then write the 1B 0A end record. Errors thrown inside either function
 * are reported through reportTrappedError rather than passed on, and an unknown kind sets Abort.
 */
#include "dltool/binary_build.h"

#include "dltool/command_handlers.h"
#include "dltool/command_parameters.h"
#include "dltool/data_lines.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/file_downloads.h"
#include "dltool/file_handler.h"
#include "dltool/trapped_error.h"
#include "platform/text_util.h"

namespace {

constexpr char kEsc = '\x1B';

std::string record(char kind) { return std::string{kEsc, kind}; }

// Example: 300 is 0x012C and becomes bytes 2C 01; -1 becomes FF FF through the 16-bit cast.
std::string littleEndian16(int value) {
    const auto bits = static_cast<uint16_t>(value);
    return std::string{static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

// A record of bytes with their count in front. The count is that of the bytes converted, so a
// reader of the file never takes more or fewer bytes than the record holds. A line that fails to
// convert writes nothing.
void writeCountedRecord(char kind, const std::string& hex) {
    const std::string bytes = ConvertHexData(hex);
    if (!Abort)
        WriteBinaryFile(false, record(kind) + littleEndian16(static_cast<int>(bytes.size())) + bytes);
}

} // namespace

void BuildBinaryFile(int16_t kind, const std::string& line) {
    try {
        switch (kind) {
        case 1:
        case 7:
            // Kind 1 or 7 is also the record's second byte. A value that WholeNumberOf rejects by
            // throwing is reported in the catch below.
            WriteBinaryFile(false, record(static_cast<char>(kind)) +
                                       littleEndian16(WholeNumberOf(kind == 1 ? "delay" : "time-out", line)));
            break;
        case 2:
            writeCountedRecord('\x02', line);
            break;
        case 3: {
            const bool statusOn = platform::upperAscii(GetScriptParameters(1, false, line)) == "ON";
            // The first parameter ON, in any case, picks 1B 03 and any other word picks 1B 04; the
            // second parameter is the hex data.
            writeCountedRecord(statusOn ? '\x03' : '\x04', GetScriptParameters(2, true, line));
            break;
        }
        case 5:
            if (platform::upperAscii(line) == "RESTORE") {
                // The configured rate is checked, though the record does not carry it.
                GetBaudCode(1, BaudRate);
                WriteBinaryFile(false, record('\x06'));
            } else {
                const int16_t code = GetBaudCode(1, line);
                if (!Abort)
                    WriteBinaryFile(false, record('\x05') + static_cast<char>(code + 1));
            }
            break;
        case 8:
            WriteBinaryFile(false, record('\x08'));
            DownloadBootFile(line);
            WriteBinaryFile(false, record('\x0A'));
            break;
        case 9:
            WriteBinaryFile(false, record('\x09'));
            DownloadGraphicsFile(1, line);
            WriteBinaryFile(false, record('\x0A'));
            break;
        default:
            Display("Unknown Binary File Command");
            Abort = true;
            break;
        }
    } catch (...) {
        reportTrappedError("Error building binary file");
    }
}

void WriteBinaryFile(bool doubleEsc, const std::string& data) {
    try {
        std::string bytes;
        for (char c : data) {
            bytes += c;
            // Example: with doubleEsc, 1B 41 is written as 1B 1B 41.
            if (doubleEsc && c == kEsc)
                bytes += c;
        }
        WriteToFile(SaveFileNum, bytes);
    } catch (...) {
        NoteFileFailure("binary file", SaveFileName, "written");
        reportTrappedError("Error Error writing binary file");
    }
}
