/*
 * Drives a firmware download as a state machine over FlashState: state 1 enters download mode, 2
 * checks the top sector, 3 erases, 4 starts each sector, 5 sends its 256 blocks, and any other
 * state aborts. Each step that needs an answer goes through exchange, which sets the shared
 * ReceiveState, ReplyByte and response flags, writes to the port and waits. The image is read byte
 * by byte from a file opened in mode 1, and it is closed on every way out of DownloadFlash. The
 * window is pumped once per state pass.
 */
#include "dltool/flash_download.h"

#include <cstdint>
#include <initializer_list>

#include "dltool/command_handlers.h"
#include "dltool/command_parameters.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/file_downloads.h"
#include "dltool/file_handler.h"
#include "dltool/printer_reset.h"
#include "dltool/run_failure.h"
#include "dltool/tool_procedures.h"
#include "dltool/trapped_error.h"
#include "platform/dispatcher.h"
#include "platform/paths.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"

namespace {

constexpr int64_t kSectorSize = 65536;
constexpr int32_t kBlockSize = 256;
constexpr int kMostSectors = 255;
// ReplyByte is set to this before each step, so a step that gets no reply reads as a failure
// rather than as kAck.
constexpr uint8_t kNoReply = 0x15;
constexpr uint8_t kAck = 0x06;
constexpr int64_t kModePauseMs = 20;
constexpr int32_t kReplyWaitArgument = 5;

// One step that waits for the printer's reply byte: the receive state, the reply marked as not
// yet come, the writes of the step (one write each) and the wait for the reply.
uint8_t exchange(int16_t receiveState, std::initializer_list<std::string> writes) {
    // ReplyByte and the flags are reset before any write, so a reply left over from an earlier
    // step cannot pass for this one.
    ReceiveState = receiveState;
    ReplyByte = kNoReply;
    ResponsePending = true;
    ResponseDone = false;
    toolProcedures().CheckPort();
    for (const std::string& write : writes)
        toolProcedures().PortReady(write);
    // FlashReplyWait is true only for the length of the wait.
    FlashReplyWait = true;
    toolProcedures().DownloadWaitForResponse(kReplyWaitArgument);
    FlashReplyWait = false;
    return ReplyByte;
}

bool isTopSector(uint8_t sector) {
    // Only these five values are accepted from the printer in state 2; any other value aborts.
    return sector == 127 || sector == 63 || sector == 31 || sector == 15 || sector == 7;
}

// The next block of the image; past its end the block is filled with FF.
std::string nextBlock(int16_t file) {
    // ReadNextChar appends nothing at the end of the file, so a short block is padded. For
    // example, 100 bytes left gives those 100 bytes followed by 156 FF bytes.
    std::string block;
    for (int32_t i = 0; i < kBlockSize; ++i)
        ReadNextChar(file, block);
    block.resize(kBlockSize, '\xFF');
    return block;
}

} // namespace

void DownloadFlash(const std::string& line) {
    // The file starts out as not opened, so closeImage is harmless on an early exit or in the
    // catch.
    int16_t file = kFileNotOpened;
    std::string shownName;
    // Clearing FileActive also ends the state loop after the current pass.
    const auto closeImage = [&file] {
        if (file != kFileNotOpened)
            CloseFile(file);
        file = kFileNotOpened;
        FileActive = false;
    };
    try {
        std::string name = line;
        // In mode 1 the file name is taken from the script parameters and resolved; otherwise the
        // whole line is the name.
        if (DownloadMode == 1) {
            name = GetScriptParameters(1, true, line);
            GetFinalPath(name);
        }
        shownName = platform::lowerAscii(GetFileName(name));
        // The last three characters are compared in lower case. A name of three characters or
        // fewer is compared whole, so "BIN" passes.
        if (platform::lowerAscii(name.size() > 3 ? name.substr(name.size() - 3) : name) != "bin") {
            Display("Invalid file type.  Download aborted");
            NoteRunFailure("flash file " + platform::Paths::toHost(name) + ": Invalid file type");
            Abort = true;
            return;
        }
        file = OpenFile(name, kBinaryRead);
        if (file == kFileNotOpened) {
            Display("Error Opening Flash File");
            NoteFileFailure("flash file", name, "opened");
            Abort = true;
            return;
        }
        const int64_t length = downloadFiles().length(file);
        Display("Downloading Flash:   " + shownName);
        Display("File Size is: " + std::to_string(length));

        ResponsePending = false;
        ResponseDone = false;
        FlashReplyWait = false;
        // This is a rounded-up division. For example, 100000 bytes gives (100000 + 65535) / 65536
        // = 2 sectors, and the second sector is padded.
        const int64_t sectors = (length + kSectorSize - 1) / kSectorSize;
        // The overflow is caught by the catch below, which closes the file and sets Abort.
        if (sectors > kMostSectors)
            throw platform::RuntimeError(platform::kOverflow);
        if (sectors == 0) {
            closeImage();
            Display("Flash file is empty.  Download aborted");
            NoteRunFailure("flash file " + platform::Paths::toHost(name) + ": Flash file is empty");
            Abort = true;
            return;
        }
        // The cast cannot truncate, because the count has already been checked to be between 1 and
        // 255.
        SectorCount = static_cast<uint8_t>(sectors);
        FileActive = true;
        FlashState = 1;
        Display("Number of Sectors to download is: " + std::to_string(SectorCount));

        while (FileActive) {
            switch (FlashState) {
            case 1:
                toolProcedures().CheckPort();
                toolProcedures().PortReady(std::string("\x1B\x5B\x7D", 3));
                // If the pause is cut short, the download stops here without sending anything
                // more.
                if (!PauseUnlessAborted(kModePauseMs)) {
                    closeImage();
                    PortBusy = false;
                    return;
                }
                FlashState = 2;
                break;
            case 2: {
                // The reply byte in this step is the top sector number, not an acknowledgement.
                const uint8_t top = exchange(2, {std::string("\x1D\x01", 2)});
                if (isTopSector(top)) {
                    FlashState = 3;
                } else {
                    Display("Invalid top sector #: " + std::to_string(top));
                    FlashState = 6;
                }
                break;
            }
            case 3:
                Display("Erasing Flash");
                if (exchange(3, {std::string("\x1D\x0E", 2)}) == kAck) {
                    SectorNow = 0;
                    FlashState = 4;
                } else {
                    Display("Flash Erase Failed");
                    FlashState = 6;
                }
                break;
            case 4:
                // ReceiveState is set even on the pass that finishes, when no exchange follows.
                ReceiveState = 4;
                if (SectorNow < SectorCount) {
                    Display("Downloading Sector: " + std::to_string(SectorNow));
                    // The sector number is taken before the increment, so sectors are sent as 0,
                    // 1, ..., SectorCount - 1.
                    const auto s = static_cast<char>(SectorNow);
                    ++SectorNow;
                    if (exchange(4, {std::string("\x1D\x02", 2) + s}) == kAck) {
                        FlashAddress = 0;
                        FlashState = 5;
                    } else {
                        Display("Download sector response status error");
                        FlashState = 6;
                    }
                } else {
                    // All sectors have been sent: the file is closed, which ends the loop, and the
                    // printer is reset.
                    closeImage();
                    ResetAfterDownload();
                    PortBusy = false;
                    Display("Download complete");
                }
                break;
            case 5:
                // State 4 is set first, so a sector whose blocks are all acknowledged returns to
                // state 4. A refused block overwrites it with 6, and the break leaves only this
                // inner while.
                FlashState = 4;
                // A 64 KB sector holds 65536 / 256 = 256 blocks.
                while (FlashAddress < kSectorSize) {
                    const std::string block = nextBlock(file);
                    // The offset is sent low byte first. For example, FlashAddress 0x1200 gives
                    // the bytes 00 12.
                    const std::string blockHeader{'\x1D', '\x11', static_cast<char>(FlashAddress & 0xFF),
                                                  static_cast<char>((FlashAddress >> 8) & 0xFF), '\x00', '\x01'};
                    FlashAddress += kBlockSize;
                    if (exchange(5, {blockHeader, block}) != kAck) {
                        Display("Download sector response status error");
                        FlashState = 6;
                        break;
                    }
                }
                break;
            // State 6 ends up here, after a bad top sector, a failed erase or a refused sector or
            // block.
            default:
                closeImage();
                Display(" Download Aborted: " + shownName);
                ResetAfterDownload();
                Abort = true;
                PortBusy = false;
                break;
            }
            // Pumping between passes keeps the window responsive for the whole download.
            platform::dispatcher().pump();
        }
    } catch (...) {
        // Any error raised while reading, writing or waiting lands here. The file is closed and
        // the trapped error is shown, with no printer reset.
        closeImage();
        Display(trappedErrorLine("Error ", ": "));
        Display("DownLoad Error");
        Abort = true;
    }
}

// This is called both after a good end and after an abort from the state loop.
void ResetAfterDownload() {
    Display("Reseting Printer");
    ResetPrinter();
}
