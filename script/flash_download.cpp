#include "script/flash_download.h"

#include <algorithm>
#include <cstdint>

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "platform/runtime_error.h"
#include "portmgr/startup_ini.h"
#include "ports/port_interface.h"
#include "script/download_record.h"
#include "script/download_support.h"
#include "script/engine_procedures.h"
#include "script/file_procedures.h"
#include "script/file_table.h"
#include "script/link_restart.h"
#include "script/script_support.h"
#include "script/timed_wait.h"

namespace {

constexpr int64_t kSectorBytes = 65536;
constexpr int32_t kBlockBytes = 256;
constexpr int64_t kMinImageBytes = 100;
constexpr int64_t kMaxSectors = 255;
constexpr int kEnterPauseMs = 100;
constexpr int kEndPauseMs = 1500;
constexpr int32_t kWatchdogMs = 300;
constexpr int16_t kAck = 0x06;
constexpr char kPadding = '\xff';

const std::string kEnterDownload("\x1b\x5b\x7d", 3);
const std::string kTopSectorQuery("\x1d\x01", 2);
const std::string kEraseCommand("\x1d\x0e", 2);
const std::string kResetCommand("\x1d\xff", 2);

enum FlashState : int16_t {
    kEnter = 1,      // send 1B 5B 7D
    kTopSector = 2,  // pause, then ask for the top sector
    kErase = 3,      // erase the flash
    kSector = 4,     // start the next sector, or reset the printer once all are sent
    kBlockHeader = 5,
    kBlockData = 6,
    kClose = 7,
    kAbort = 8,
};

// The sectors an image of `length` bytes is written as: every sector it reaches into. An image
// of at most half a sector gives none.
int64_t sectorsFor(int64_t length) {
    if (length <= kSectorBytes / 2)
        return 0;
    return (length + kSectorBytes - 1) / kSectorBytes;
}

void expectReply(int32_t stopCode) {
    ExpectedCount = 1;
    ReadStopMode = stopCode;
}

// Refuses to start: nothing has been sent.
bool refuse(int port, DownloadRecord& record, const char* line) {
    DisplayLine(line);
    CloseFile(record.FileNumber);
    FailAutoRun(port, RunExit::Failed, line);
    return false;
}

// Opens the image and makes the port's record active at state 1. False, with the reason shown
// and nothing sent, when the image cannot be flashed.
bool start(int port, const std::string& fileName, DownloadRecord& record) {
    std::string name = fileName;
    if (!GetCompletePath(name, portRecord(port).ScriptFile)) {
        DisplayLine(FileErrText);
        FailAutoRun(port, RunExit::FileNotOpened, FileErrText);
        return false;
    }
    if (!OpenFile(name, kBinaryRead)) {
        DisplayLine(FileErrText);
        DisplayLine("Error Opening File");
        DisplayLine("File Name: " + name);
        FailAutoRun(port, RunExit::FileNotOpened, FileErrText);
        return false;
    }
    record.Failure.clear();
    record.FileNumber = FileNum;
    record.SectorBytes = 0;
    record.CurrentSector = 0;
    record.FileLength = fileTable().length(record.FileNumber);
    DisplayLine(portName(port) + " File Size is: " + std::to_string(record.FileLength));
    const std::string sectorsLine = portName(port) + " Number of Sectors to download is: ";
    if (record.FileLength < kMinImageBytes)
        return refuse(port, record, "Invalid file name.  Download aborted");
    const int64_t sectors = sectorsFor(record.FileLength);
    if (sectors == 0) {
        DisplayLine(sectorsLine + "0");
        return refuse(port, record, "Invalid file name.  Download aborted");
    }
    if (sectors > kMaxSectors)
        throw platform::RuntimeError(platform::kOverflow);
    portWork(port).FlashDlActive = true;
    record.SectorCount = static_cast<uint8_t>(sectors);
    record.Active = true;
    record.State = kEnter;
    DisplayLine(sectorsLine + std::to_string(sectors));
    return true;
}

// The next block of the image: the file's bytes, FF past its end.
std::string nextBlock(const DownloadRecord& record) {
    const int64_t blockStart =
        (int64_t{record.CurrentSector} - 1) * kSectorBytes + record.SectorBytes - kBlockBytes;
    const int64_t fromFile = std::clamp<int64_t>(record.FileLength - blockStart, 0, kBlockBytes);
    return readFileBlock(record.FileNumber, fromFile) +
           std::string(static_cast<size_t>(kBlockBytes - fromFile), kPadding);
}

// Runs the download's steps from its current state until one has something to send or the
// download has ended. False once it was aborted.
bool step(int port, DownloadRecord& record) {
    bool result = true;
    while (record.Active) {
        switch (record.State) {
        case kEnter:
            WaitOutputBytes = kEnterDownload;
            record.State = kTopSector;
            return result;
        case kTopSector:
            if (!WaitFileTimeOk(port, kEnterPauseMs)) {
                record.State = kAbort;
                break;
            }
            WaitOutputBytes = kTopSectorQuery;
            expectReply(STOP_R_NUM);
            return result;
        case kErase:
            DisplayLine(portName(port) + " Erasing Flash ");
            expectReply(STOP_R_NUM);
            WaitOutputBytes = kEraseCommand;
            return result;
        case kSector:
            if (record.CurrentSector < record.SectorCount) {
                const uint8_t sector = record.CurrentSector++;
                DisplayLine("Downloading " + portName(port) + " Sector: " + std::to_string(sector));
                WaitOutputBytes = std::string("\x1d\x02", 2) + static_cast<char>(sector);
                expectReply(STOP_R_NUM);
                return result;
            }
            record.State = kClose;
            if (!WaitFileTimeOk(port, kEndPauseMs))
                DisplayLine("End-of-Download Abort");
            DisplayLine("Reseting " + portName(port) + " Printer");
            WaitOutputBytes = kResetCommand;
            StartTimeout(port, kWatchdogMs);
            return result;
        case kBlockHeader:
            if (record.SectorBytes < kSectorBytes) {
                WaitOutputBytes = std::string("\x1d\x11", 2) +
                                  static_cast<char>(record.SectorBytes % 256) +
                                  static_cast<char>(record.SectorBytes / 256) +
                                  static_cast<char>(kBlockBytes % 256) +
                                  static_cast<char>(kBlockBytes / 256);
                record.SectorBytes += kBlockBytes;
                record.State = kBlockData;
                ExpectedCount = 0;
                return result;
            }
            record.SectorBytes = 0;
            record.State = kSector;
            break;
        case kBlockData:
            WaitOutputBytes = nextBlock(record);
            // Within a sector the read keeps going; the sector's last block ends it.
            expectReply(record.SectorBytes < kSectorBytes ? STOP_R_CONTINUE : STOP_R_NUM);
            return result;
        case kClose:
            closeDownload(record);
            portWork(port).FlashDlActive = false;
            WaitOutputBytes.clear();
            if (result)
                EndAutoRunWithRestart(port);
            else
                FailAutoRun(port, RunExit::Failed,
                            record.Failure.empty() ? portName(port) + " Download Aborted" : record.Failure);
            break;
        default: // kAbort
            record.State = kClose;
            if (!WaitFileTimeOk(port, kEndPauseMs))
                DisplayLine("End-of-Download Abort");
            DisplayLine(portName(port) + " Download Aborted: ");
            DisplayLine("Reseting " + portName(port) + " Printer");
            // The printer is left in its download mode: it is reset unless the port is stopped
            // (the engine sends nothing on a stopped port).
            if (!portWork(port).PortStopFlag)
                QueueWrite(port, kResetCommand);
            StartTimeout(port, kWatchdogMs);
            result = false;
            break;
        }
    }
    return result;
}

// Shows the port's `failure` line and turns the download to its abort state for it.
int16_t abortFor(int port, DownloadRecord& record, const std::string& failure) {
    record.Failure = portName(port) + " " + failure;
    DisplayLine(record.Failure);
    return kAbort;
}

// The state after a reply: `next` on an ACK; otherwise the port's `failure` line and the abort.
int16_t ackedOrAbort(int port, DownloadRecord& record, int16_t reply, FlashState next, const char* failure) {
    return reply == kAck ? next : abortFor(port, record, failure);
}

} // namespace

bool FlashDownload(int port, bool stop, const std::string& fileName) {
    try {
        ExpectedCount = 0;
        ReadStopMode = STOP_R_NUM;
        DownloadRecord& record = downloadRecord(FlashDlRec, port);
        return runDownload(
            record, stop, kAbort, [&] { return start(port, fileName, record); },
            [&] { return step(port, record); });
    } catch (...) {
        const std::string error = downloadErrorLine("Internal Flash Download Error");
        DisplayLine(error);
        WaitOutputBytes.clear();
        ExpectedCount = 0;
        if (isPortNumber(port)) {
            closeDownload(FlashDlRec[static_cast<size_t>(port)]);
            PortWork[static_cast<size_t>(port)].FlashDlActive = false;
            FailAutoRun(port, RunExit::Failed, error);
        }
        return false;
    }
}

void DownloadResponse(int port) {
    try {
        DownloadRecord& record = downloadRecord(FlashDlRec, port);
        const int16_t reply = portWork(port).ReplyByte;
        switch (record.State) {
        case kTopSector:
            if (reply == 63 || reply == 31 || reply == 15 || reply == 7 || reply == FlashSectors)
                record.State = kErase;
            else
                record.State = abortFor(port, record, "Invalid top sector #: " + std::to_string(reply));
            break;
        case kErase:
            record.State = ackedOrAbort(port, record, reply, kSector, "Flash Erase Failed");
            break;
        case kSector:
            record.State =
                ackedOrAbort(port, record, reply, kBlockHeader, "Unknown Response to Erase Flash Command");
            break;
        case kBlockData:
            record.State =
                ackedOrAbort(port, record, reply, kBlockHeader, "Download sector response status error");
            break;
        default:
            break;
        }
    } catch (...) {
        DisplayLine(downloadErrorLine("Internal Download Response Error"));
    }
}
