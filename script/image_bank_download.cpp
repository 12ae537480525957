#include "script/image_bank_download.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "ports/port_interface.h"
#include "script/download_record.h"
#include "script/download_support.h"
#include "script/engine_procedures.h"
#include "script/file_procedures.h"
#include "script/file_table.h"
#include "script/script_support.h"
#include "script/timed_wait.h"

namespace {

constexpr int64_t kBlockBytes = 256;
constexpr int64_t kMinImageBytes = 256;
constexpr int kHandshakePauseMs = 200;
constexpr int kEndPauseMs = 500;
constexpr int32_t kWatchdogMs = 300;
constexpr int16_t kAck = 0x06;

const std::string kEnterDownload("\x1b\x5b\x7d", 3);

enum ImageState : int16_t {
    kEnter = 1,      // send 1B 5B 7D
    kSelectBank = 2, // a pause, then 1D 16 b
    kBankReply = 3,  // judge the reply to 1D 16 b
    kBlocks = 4,     // the file in 256-byte writes, the last one answered
    kComplete = 5,   // judge the status byte
    kAbort = 6,
};

uint8_t bankOf(const std::string& name) {
    std::string ending = name.size() >= 3 ? name.substr(name.size() - 3) : name;
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ending == "IB2" ? 2 : 1;
}

// A reply byte as the console writes bytes: two hex digits.
std::string hexByte(int16_t byte) {
    const char* digits = "0123456789ABCDEF";
    return {digits[(byte >> 4) & 0xF], digits[byte & 0xF]};
}

// The next write wants a one-byte reply.
void expectReply() {
    ExpectedCount = 1;
    WaitBlockCount = 1;
    ReadStopMode = STOP_R_NUM;
}

// Opens the file and makes the port's record active at state 1. False, with the reason shown and
// nothing sent, when the file cannot be opened or is too short; that ends an auto-mode run.
bool start(int port, const std::string& fileName, DownloadRecord& record) {
    std::string name = fileName;
    if (!GetCompletePath(name, downloadRecord(BootDlRec, port).DefaultPath)) {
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
    record.FileNumber = FileNum;
    record.Position = kBlockBytes;
    record.FileLength = fileTable().length(record.FileNumber);
    record.Failure.clear();
    if (record.FileLength < kMinImageBytes) {
        const char* tooShort = "Invalid Imager File";
        DisplayLine(tooShort);
        CloseFile(record.FileNumber);
        FailAutoRun(port, RunExit::Failed, tooShort);
        return false;
    }
    record.FileName = CheckFileName(name) ? FullPath : name;
    record.Bank = bankOf(record.FileName);
    DisplayLine(portName(port) + " Downloading Image Bank" + record.FileName);
    DisplayLine(record.FileName + " file size is: " + std::to_string(record.FileLength));
    record.Active = true;
    record.State = kEnter;
    return true;
}

void end(int port, DownloadRecord& record) {
    closeDownload(record);
    portWork(port).ImageDlActive = false;
}

// Runs the download's steps from its current state until one has something to send or the
// download has ended. False once it was aborted.
bool step(int port, DownloadRecord& record) {
    bool result = true;
    while (record.Active) {
        switch (record.State) {
        case kEnter:
            record.State = kSelectBank;
            WaitOutputBytes = kEnterDownload;
            return result;
        case kSelectBank:
            if (!WaitFileTimeOk(port, kHandshakePauseMs)) {
                record.State = kAbort;
                break;
            }
            record.State = kBankReply;
            WaitOutputBytes = std::string("\x1d\x16", 2) + static_cast<char>(record.Bank);
            expectReply();
            return result;
        case kBankReply:
            if (portWork(port).ReplyByte != kAck) {
                record.Failure = "the printer answered " + hexByte(portWork(port).ReplyByte) +
                                 " to the bank selection";
                record.State = kAbort;
            } else {
                record.State = WaitFileTimeOk(port, kHandshakePauseMs) ? kBlocks : kAbort;
            }
            break;
        case kBlocks: {
            if (record.Position < record.FileLength) {
                WaitOutputBytes = readFileBlock(record.FileNumber, kBlockBytes);
                record.Position += kBlockBytes;
                return result;
            }
            // The bytes after the last full block, up to the length the file had at the start.
            bool failed = false;
            const std::string rest = readFileBytes(
                record.FileNumber, record.FileLength - (record.Position - kBlockBytes), failed);
            record.State = failed ? kAbort : kComplete;
            if (!rest.empty()) {
                WaitOutputBytes = rest;
                expectReply();
                return result;
            }
            break;
        }
        case kComplete:
            // A status byte other than 00: the printer did not take the bank.
            if (portWork(port).ReplyByte != 0) {
                record.Failure = "Data error during download - download failed";
                DisplayLine(record.Failure);
                record.State = kAbort;
                break;
            }
            DisplayLine(portName(port) + " Download File " + record.FileName + " is Complete");
            if (!WaitFileTimeOk(port, kEndPauseMs))
                DisplayLine("IBank Abort");
            StartTimeout(port, kWatchdogMs);
            WaitOutputBytes.clear();
            end(port, record);
            EndDownloadRunInAutoMode(port);
            break;
        default: { // kAbort
            StartTimeout(port, kWatchdogMs);
            const std::string aborted = portName(port) + " Download File " + record.FileName + " Aborted";
            DisplayLine(aborted);
            end(port, record);
            result = false;
            FailAutoRun(port, RunExit::Failed, record.Failure.empty() ? aborted : aborted + ": " + record.Failure);
            break;
        }
        }
    }
    return result;
}

} // namespace

bool ImagerBankDownload(int port, bool stop, const std::string& fileName) {
    try {
        // Every step says whether it wants a reply: the output channel is shared by all ports.
        ExpectedCount = 0;
        ReadStopMode = STOP_R_NUM;
        DownloadRecord& record = downloadRecord(ImageDlRec, port);
        return runDownload(
            record, stop, kAbort, [&] { return start(port, fileName, record); },
            [&] { return step(port, record); });
    } catch (...) {
        const std::string error = downloadErrorLine("Internal Imager Bank Download Error");
        DisplayLine(error);
        DisplayLine(downloadErrorLine(portName(port) + " File Error. "));
        WaitOutputBytes.clear();
        ExpectedCount = 0;
        if (isPortNumber(port)) {
            end(port, ImageDlRec[static_cast<size_t>(port)]);
            FailAutoRun(port, RunExit::Failed, error);
        }
        return false;
    }
}
