#include "script/boot_download.h"

#include <cstdint>

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "portmgr/startup_ini.h"
#include "script/download_record.h"
#include "script/download_support.h"
#include "script/engine_procedures.h"
#include "script/file_procedures.h"
#include "script/file_table.h"
#include "script/link_restart.h"
#include "script/script_support.h"
#include "script/timed_wait.h"

namespace {

constexpr int64_t kBlockBytes = 256;
constexpr int64_t kMinBootBytes = 256;
constexpr int64_t kHeadBytes = 8; // bytes 1 to 3 and 4 to 8, sent before the loader's pause
constexpr int kFirstPauseMs = 100;
constexpr int kEndPauseMs = 1500;
constexpr int32_t kWatchdogMs = 300;

enum BootState : int16_t {
    kFirstBytes = 1,  // bytes 1 to 3
    kNextBytes = 2,   // a pause, then bytes 4 to 8
    kLoaderPause = 3, // the pause of LOADERRAM
    kBlocks = 4,      // 256-byte blocks, then the rest
    kComplete = 5,
    kAbort = 6,
};

// `count` bytes read one at a time; false, with FileErrText saying why, when one cannot be read.
bool readHead(const DownloadRecord& record, int count, std::string& bytes) {
    bytes.clear();
    for (int i = 0; i < count; ++i)
        if (!GetBinaryChar(record.FileNumber, bytes))
            return false;
    return true;
}

// Opens the file and makes the port's record active. False, with the reason shown, when the file
// cannot be opened. A file too short to be a boot loader is refused through the abort state.
bool start(int port, const std::string& fileName, DownloadRecord& record) {
    std::string name = fileName;
    if (!GetCompletePath(name, record.DefaultPath)) {
        DisplayLine(FileErrText);
        FailAutoRun(port, RunExit::FileNotOpened, FileErrText);
        return false;
    }
    if (!OpenFile(name, kBinaryRead)) {
        DisplayLine(FileErrText);
        DisplayLine("Error Opening " + name);
        FailAutoRun(port, RunExit::FileNotOpened, FileErrText);
        return false;
    }
    record.Failure.clear();
    record.Active = true;
    record.FileNumber = FileNum;
    record.FileName = name;
    record.FileLength = fileTable().length(record.FileNumber);
    if (record.FileLength < kMinBootBytes) {
        record.Failure = "Invalid Boot File";
        DisplayLine(record.Failure);
        record.State = kAbort;
        return true;
    }
    if (CheckFileName(name))
        record.FileName = FullPath;
    DisplayLine(portName(port) + " Downloading Boot " + record.FileName);
    record.State = kFirstBytes;
    return true;
}

void finish(int port, DownloadRecord& record, const std::string& outcome, bool succeeded) {
    StartTimeout(port, kWatchdogMs);
    closeDownload(record);
    const std::string line = portName(port) + " Download File " + record.FileName + outcome;
    DisplayLine(line);
    portWork(port).BootDlActive = false;
    if (succeeded)
        EndAutoRunWithRestart(port);
    else
        FailAutoRun(port, RunExit::Failed, record.Failure.empty() ? line : record.Failure);
}

// A byte of the file that cannot be read: shown, and the download aborts for it.
void fileFailure(DownloadRecord& record) {
    record.Failure = FileErrText;
    DisplayLine(record.Failure);
    record.State = kAbort;
}

// Runs the download's steps from its current state until one has something to send or the
// download has ended. False once it was aborted.
bool step(int port, DownloadRecord& record) {
    bool result = true;
    std::string bytes;
    while (record.Active) {
        switch (record.State) {
        case kFirstBytes:
            record.State = kNextBytes;
            if (!readHead(record, 3, bytes)) {
                fileFailure(record);
                break;
            }
            WaitOutputBytes = bytes;
            return result;
        case kNextBytes:
            if (!WaitFileTimeOk(port, kFirstPauseMs)) {
                record.State = kAbort;
                break;
            }
            record.State = kLoaderPause;
            if (!readHead(record, kHeadBytes - 3, bytes)) {
                fileFailure(record);
                break;
            }
            WaitOutputBytes = bytes;
            return result;
        case kLoaderPause:
            if (WaitFileTimeOk(port, LoaderRam)) {
                record.State = kBlocks;
                record.Position = kHeadBytes + kBlockBytes;
            } else {
                record.State = kAbort;
            }
            break;
        case kBlocks: {
            if (record.Position <= record.FileLength) {
                WaitOutputBytes = readFileBlock(record.FileNumber, kBlockBytes);
                record.Position += kBlockBytes;
                return result;
            }
            bool failed = false;
            bytes = readFileBytes(record.FileNumber,
                                  record.FileLength - (record.Position - kBlockBytes), failed);
            record.State = failed ? kAbort : kComplete;
            if (!bytes.empty()) {
                WaitOutputBytes = bytes;
                return result;
            }
            break;
        }
        case kComplete:
            if (!WaitFileTimeOk(port, kEndPauseMs))
                DisplayLine("Boot Abort");
            WaitOutputBytes.clear();
            finish(port, record, " is Complete", true);
            break;
        default: // kAbort
            result = false;
            finish(port, record, " Aborted", false);
            break;
        }
    }
    return result;
}

} // namespace

bool BootDownload(int port, bool stop, const std::string& fileName) {
    try {
        ExpectedCount = 0;
        DownloadRecord& record = downloadRecord(BootDlRec, port);
        return runDownload(
            record, stop, kAbort, [&] { return start(port, fileName, record); },
            [&] { return step(port, record); });
    } catch (...) {
        const std::string error = downloadErrorLine("Internal Boot Error");
        DisplayLine(error);
        DisplayLine(downloadErrorLine(portName(port) + " File Error. "));
        WaitOutputBytes.clear();
        if (isPortNumber(port)) {
            closeDownload(BootDlRec[static_cast<size_t>(port)]);
            PortWork[static_cast<size_t>(port)].BootDlActive = false;
            FailAutoRun(port, RunExit::Failed, error);
        }
        return false;
    }
}
