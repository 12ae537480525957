/*
 * Carries out the file download one step per call, keeping its progress in the port's FileDlRec
 * record between calls. The first call completes the name, opens the file and may send only the
 * prefix. Later calls each put one 256-byte block into WaitOutputBytes, then a final read of
 * whatever remains. A call that is stopped, fails to read, or finds nothing left closes the
 * record, clears FileDlActive, and ends or fails an auto-mode run. An exception in any step closes
 * the record the same way.
 */
#include "script/file_download.h"

#include <cstdint>

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "script/download_record.h"
#include "script/download_support.h"
#include "script/engine_procedures.h"
#include "script/file_procedures.h"
#include "script/file_table.h"

namespace {

// Size of each write; record.Position counts the file in these units.
constexpr int64_t kBlockBytes = 256;

// Opens the file and makes the port's record active. False, with the reason shown, when it
// cannot be opened; that ends an auto-mode run.
bool start(int port, const std::string& fileName, DownloadRecord& record) {
    std::string name = fileName;
    // Completes a relative name from the port's DefaultPath; a failure leaves its reason in
    // FileErrText, and the run ends as a file that could not be opened.
    if (!GetCompletePath(name, record.DefaultPath)) {
        DisplayLine(FileErrText);
        FailAutoRun(port, RunExit::FileNotOpened, FileErrText);
        return false;
    }
    if (!OpenFile(name, kBinaryRead)) {
        DisplayLine(FileErrText);
        DisplayLine("Error Opening File" + name);
        FailAutoRun(port, RunExit::FileNotOpened, FileErrText);
        return false;
    }
    record.FileNumber = FileNum;
    // Position runs one block ahead and marks the end of the next block to read. For a 600-byte
    // file, the blocks ending at 256 and 512 go out, then Position 768 fails the test and the rest
    // read asks for 600 - (768 - 256) = 88 bytes.
    record.Position = kBlockBytes;
    record.FileLength = fileTable().length(record.FileNumber);
    // CheckFileName leaves only the name part in FullPath, so the console shows the bare name;
    // when it fails, the completed name is shown.
    record.FileName = CheckFileName(name) ? FullPath : name;
    DisplayLine(record.FileName + " file size is: " + std::to_string(record.FileLength));
    record.Active = true;
    return true;
}

} // namespace

bool DownloadFile(int port, bool stop, const std::string& prefix, const std::string& fileName) {
    try {
        // Reset on every step: the file download expects no reply, unlike the flash and image-bank
        // downloads.
        ExpectedCount = 0;
        DownloadRecord& record = downloadRecord(FileDlRec, port);
        if (!record.Active) {
            if (!start(port, fileName, record))
                return false;
            // With a prefix, the first step sends only the prefix, and the first block waits for
            // the next call.
            if (!prefix.empty()) {
                WaitOutputBytes = prefix;
                return true;
            }
        }
        std::string failure;
        if (!stop) {
            // Sends every full block that ends before the file's last byte; a 512-byte file sends
            // one block here and the second as the rest.
            if (record.Position < record.FileLength) {
                WaitOutputBytes = readFileBlock(record.FileNumber, kBlockBytes);
                record.Position += kBlockBytes;
                return true;
            }
            // The bytes after the last full block, up to the length the file had at the start.
            bool failed = false;
            const std::string rest = readFileBytes(
                record.FileNumber, record.FileLength - (record.Position - kBlockBytes), failed);
            if (failed) {
                failure = FileErrText;
                DisplayLine(failure);
            } else if (!rest.empty()) {
                WaitOutputBytes = rest;
                record.Position += kBlockBytes;
                return true;
            }
        }
        // Reached on stop, on a read failure, or when the rest is empty; WaitOutputBytes is
        // cleared so the engine sends nothing more for this download.
        closeDownload(record);
        portWork(port).FileDlActive = false;
        WaitOutputBytes.clear();
        // A stop decides the console line, but a read failure, when there is one, stays the run's
        // reason.
        if (portWork(port).PortStopFlag) {
            const std::string cancelled = std::string(kCancelLine) + ".";
            DisplayLine(cancelled);
            FailAutoRun(port, RunExit::Failed, failure.empty() ? cancelled : failure);
        } else if (!failure.empty()) {
            FailAutoRun(port, RunExit::Failed, failure);
        } else {
            DisplayLine("Port " + std::to_string(port) + " download is complete");
            EndDownloadRunInAutoMode(port);
        }
        // A stopped download still returns true unless reading failed.
        return failure.empty();
    } catch (...) {
        // Any exception from a step lands here; the record is reached by direct index only after
        // the port number is checked.
        const std::string error = downloadErrorLine("Download file Error ");
        DisplayLine(error);
        WaitOutputBytes.clear();
        if (isPortNumber(port)) {
            closeDownload(FileDlRec[static_cast<size_t>(port)]);
            PortWork[static_cast<size_t>(port)].FileDlActive = false;
            FailAutoRun(port, RunExit::Failed, error);
        }
        return false;
    }
}
