/*
 * Streams graphics and boot files to the printer through toolProcedures().PortReady, reading every
 * byte with ReadNextChar from the shared file table. Both downloads take the name either raw or
 * parsed from a command-file line and resolved with GetFinalPath. They open the file in binary,
 * report its size with Display and test Abort between blocks. Refusals and open failures set Abort
 * and note a run failure, and the exception handlers close any file still open.
 */
#include "dltool/file_downloads.h"

#include <algorithm>

#include "dltool/command_handlers.h"
#include "dltool/command_parameters.h"
#include "dltool/data_lines.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/file_handler.h"
#include "dltool/printer_reset.h"
#include "dltool/run_failure.h"
#include "dltool/tool_procedures.h"
#include "dltool/trapped_error.h"
#include "platform/dispatcher.h"
#include "platform/paths.h"
#include "platform/text_util.h"

namespace {

constexpr int64_t kGraphicsBlock = 256;
constexpr int64_t kBootBlock = 128;
constexpr int64_t kBootPauseMs = 10;

// Mode 1 is command-file mode, in which the argument is a line to parse rather than a file name.
bool commandFileMode() { return DownloadMode == 1; }

std::string lastThreeLowered(const std::string& name) {
    return platform::lowerAscii(name.size() > 3 ? name.substr(name.size() - 3) : name);
}

// The next `count` bytes of an open binary file (fewer at its end).
std::string readBytes(int16_t file, int64_t count) {
    std::string bytes;
    // At end of file ReadNextChar adds nothing, so the result is shorter than count instead of
    // padded.
    for (int64_t i = 0; i < count; ++i)
        ReadNextChar(file, bytes);
    return bytes;
}

// The bytes after the last full block, read one by one with a yield after each.
std::string readTailYielding(int16_t file, int64_t count) {
    std::string bytes;
    for (int64_t i = 0; i < count; ++i) {
        ReadNextChar(file, bytes);
        platform::dispatcher().pump();
    }
    return bytes;
}

} // namespace

void DownloadGraphicsFile(int16_t kind, const std::string& line) {
    int16_t file = kFileNotOpened;
    try {
        std::string name = line;
        std::string imageNumber;
        std::string header;
        if (commandFileMode()) {
            // Bitmap and logo lines give the image number as parameter 1 and the name as parameter
            // 2. The header is two fixed bytes and then that number converted from hex to a single
            // byte.
            if (kind == 2 || kind == 3) {
                imageNumber = GetScriptParameters(1, false, line);
                name = GetScriptParameters(2, true, line);
                header = std::string("\x1D\x23", 2) + static_cast<char>(HexToByte(imageNumber));
            } else {
                name = GetScriptParameters(1, true, line);
            }
            GetFinalPath(name);
        }
        // This byte is added in both modes, so from the main window a bitmap's header is this
        // single byte and every other kind has none.
        if (kind == 2)
            header += '\x1B';

        // A line already refused (an image number that is not hex) sends nothing.
        if (!Abort)
            file = OpenFile(name, kBinaryRead);
        if (!Abort && file == kFileNotOpened) {
            Display("Error Opening Graphics File");
            Display("File Name = " + name);
            NoteFileFailure("graphics file", name, "opened");
            Abort = true;
        }
        if (file != kFileNotOpened) {
            const int64_t length = downloadFiles().length(file);
            Display(GetFileName(name) + " file size is: " + std::to_string(length));
            // OPOS mode closes the file, hands bitmaps and logos to LoadLogoBitmap and sends
            // nothing to the port; a false result aborts.
            if (ConnectionMode == "OPOS" && (kind == 2 || kind == 3)) {
                CloseFile(file);
                file = kFileNotOpened;
                if (!toolProcedures().LoadLogoBitmap(kind, imageNumber, name))
                    Abort = true;
            } else {
                platform::dispatcher().pump();
                FileActive = true;
                const DownloadWrites writes;
                toolProcedures().PortReady(header);
                // sent is the byte count reached after the next block. For a 600-byte file, blocks
                // go out at sent 256 and 512 and the loop stops at 768, so the last write is 600 -
                // (768 - 256) = 88 bytes. A 256-byte file skips the loop and goes out in one
                // 256-byte write.
                int64_t sent = kGraphicsBlock;
                for (; sent < length && !Abort; sent += kGraphicsBlock) {
                    toolProcedures().PortReady(readBytes(file, kGraphicsBlock));
                    platform::dispatcher().pump();
                }
                if (!Abort)
                    toolProcedures().PortReady(readBytes(file, length - (sent - kGraphicsBlock)));
                CloseFile(file);
                file = kFileNotOpened;
                FileActive = false;
            }
        }
        if (Abort)
            Display("Error or operator initiated cancel.");
        else
            Display(GetFileName(name) + " download is complete");
    } catch (...) {
        if (file != kFileNotOpened)
            CloseFile(file);
        FileActive = false;
        Display(trappedErrorLine("Download file Error ", ": "));
        Abort = true;
    }
}

void DownloadBootFile(const std::string& line) {
    int16_t file = kFileNotOpened;
    try {
        std::string name = line;
        if (commandFileMode()) {
            name = GetScriptParameters(1, true, line);
            GetFinalPath(name);
        }
        // The type is judged by the last three characters only, in any case; a wrong type stops
        // before any file is opened.
        if (lastThreeLowered(name) != "pbt") {
            Display("Invalid file type.  Download aborted");
            NoteRunFailure("boot file " + platform::Paths::toHost(name) + ": Invalid file type");
            Abort = true;
            return;
        }
        file = OpenFile(name, kBinaryRead);
        if (file == kFileNotOpened) {
            Display("Error Opening Boot File");
            NoteFileFailure("boot file", name, "opened");
            Abort = true;
            return;
        }
        const int64_t length = downloadFiles().length(file);
        Display("Downloading Boot:   " + platform::lowerAscii(GetFileName(name)));
        Display("File Size is: " + std::to_string(length));

        // The first five bytes go out as writes of 3 and 2 bytes, each followed by a 10 ms pause;
        // a false result from PauseUnlessAborted ends the send.
        toolProcedures().PortReady(readBytes(file, 3));
        bool going = PauseUnlessAborted(kBootPauseMs);
        if (going) {
            toolProcedures().PortReady(readBytes(file, 2));
            going = PauseUnlessAborted(kBootPauseMs);
        }
        int64_t position = std::min<int64_t>(length, 5);
        // sent stays 131 ahead of position, so blocks go out only while more than 131 bytes
        // remain. A 300-byte file sends bytes 6-133 and 134-261 as blocks and then 262-300 as a
        // 39-byte tail.
        for (int64_t sent = 136; going && sent < length; sent += kBootBlock) {
            toolProcedures().PortReady(readBytes(file, kBootBlock));
            position += kBootBlock;
            going = !Abort;
        }
        if (going)
            toolProcedures().PortReady(readTailYielding(file, length - position));
        CloseFile(file);
        file = kFileNotOpened;
        PortBusy = false;
        if (Abort)
            return;
        Display("Boot Download complete");
        // The 3 s wait and ResetCleanup run only when the send was not cancelled.
        DelayCommand("30");
        ResetCleanup();
    } catch (...) {
        if (file != kFileNotOpened)
            CloseFile(file);
        reportTrappedError("File error.  Has file been selected? ");
        PortBusy = false;
    }
}

void GetFinalPath(std::string& name) {
    try {
        // Three forms are recognised: drive ("C:..."), server (leading "\\") and host (leading
        // "/").
        const auto hasDrive = [](const std::string& path) { return path.size() >= 2 && path[1] == ':'; };
        const auto isServerPath = [](const std::string& path) { return path.starts_with("\\\\"); };
        const auto isHostPath = [](const std::string& path) { return path.starts_with('/'); };
        if (!hasDrive(name) && !isServerPath(name) && !isHostPath(name))
            name = GetScriptPath() + name;
        // ActivePath keeps only the file name: with ActivePath "D:\files", "C:\a\logo.bmp" becomes
        // "D:\files\logo.bmp". The separator is "/" for a host-path ActivePath, and none when
        // ActivePath already ends in one.
        if (!ActivePath.empty()) {
            const char last = ActivePath.back();
            const bool endsInSeparator = last == '\\' || last == '/';
            const char* separator = endsInSeparator ? "" : isHostPath(ActivePath) ? "/" : "\\";
            name = ActivePath + separator + GetFileName(name);
        }
        // The drive rule changes names in the drive and server forms only: a host path has no
        // drive to replace.
        if (!ActiveDrive.empty() && (hasDrive(name) || isServerPath(name))) {
            // Only the first character is replaced unless ForeignDrive is set and ActivePath is
            // empty. ActiveDrive "E" turns "C:\a\b.bin" into "E:\a\b.bin", and the count is
            // clamped to the name's length.
            const size_t replaced = ForeignDrive.empty() || !ActivePath.empty() ? 1 : ForeignDrive.size();
            name = ActiveDrive + name.substr(std::min(replaced, name.size()));
        }
    } catch (...) {
        reportTrappedError("Error determining final path ");
    }
}
