/*
 * Keeps the tool's numbered files in one shared FileTable and wraps its open, read, write and
 * close; the data-file line and the status record are built on top. OpenFile maps each name to a
 * host path, enforces the folder limit and retries with pauses. The system's reason for the last
 * failed open or write stays in a file-local string that FileOpenFailureReason and NoteFileFailure
 * read afterwards. Both record writers clear that string after their open, so a later message
 * names the failed write, and they set Abort when a reply or status record is lost.
 */
#include "dltool/file_handler.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dltool/command_handlers.h"
#include "dltool/command_parameters.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/file_limit.h"
#include "dltool/run_failure.h"
#include "dltool/trapped_error.h"
#include "platform/date_text.h"
#include "platform/dispatcher.h"
#include "platform/paths.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"

namespace {

// Every line written here ends in CR LF, whatever the host.
constexpr const char* kLineEnd = "\r\n";

// Why the last open attempt or write failed, in the system's words.
std::string lastFailureReason;
// Why the last status record could not be written: the file and the reason.
std::string statusRecordFailure;

// One open attempt; false when the file is not there (modes 1 and 2) or the system refuses it.
bool tryOpen(const std::string& hostPath, int16_t mode, int16_t& number) {
    // Read modes need an existing regular file. It is checked with stat first so the reason is the
    // system's text: a directory reports EISDIR's text, and any other non-regular entry ENOENT's.
    if (mode == kBinaryRead || mode == kTextInput) {
        struct stat status {};
        if (::stat(hostPath.c_str(), &status) != 0) {
            lastFailureReason = std::strerror(errno);
            return false;
        }
        if (!S_ISREG(status.st_mode)) {
            lastFailureReason = std::strerror(S_ISDIR(status.st_mode) ? EISDIR : ENOENT);
            return false;
        }
    }
    try {
        number = static_cast<int16_t>(downloadFiles().open(hostPath, mode));
        return true;
    } catch (const platform::RuntimeError&) {
        lastFailureReason = platform::trappedErrorReason();
        return false;
    }
}

// A label of the status record, padded with blanks to 21 characters.
std::string label(const std::string& text) {
    // Labels must be at most 21 characters: "DL ID:" (6) gets 15 blanks, so every value starts at
    // column 22.
    return text + std::string(21 - text.size(), ' ');
}

} // namespace

FileTable& downloadFiles() {
    // The table is created on the first call and shared by every open, read, write and close in
    // the tool.
    static FileTable files(32767, kFileNotOpened);
    return files;
}

int16_t OpenFile(const std::string& fileName, int16_t mode) {
    try {
        const std::string hostPath = platform::Paths::toHost(fileName);
        // A name outside the limit fails at once, with no attempt and no retries.
        if (!FileWithinLimit(hostPath)) {
            lastFailureReason = "outside the folder the files are kept to";
            return kFileNotOpened;
        }
        // A retry count of 0 (or below) still makes the one attempt.
        for (int tries = std::max<int>(OpenRetries, 1); tries > 0;) {
            // Modes outside kBinaryRead..kBinaryWrite are refused on the first pass, before any
            // attempt.
            if (mode < kBinaryRead || mode > kBinaryWrite) {
                lastFailureReason = "Unknown File Open Command";
                Display(lastFailureReason);
                return kFileNotOpened;
            }
            if (int16_t number = kFileNotOpened; tryOpen(hostPath, mode, number))
                return number;
            if (--tries == 0)
                break;
            platform::dispatcher().pump();
            Display("Unable to open file, will try again in 1 sec.");
            DelayCommand("10");
            // Cancel, before or during the wait, leaves one more attempt.
            if (Abort)
                tries = 1;
        }
    } catch (...) {
        lastFailureReason = trappedErrorLine("", ": ");
        Display("Error Opening file: " + lastFailureReason);
        Display(fileName);
    }
    return kFileNotOpened;
}

std::string FileOpenFailureReason() { return lastFailureReason; }

// The write's own reason is kept before rethrowing, so the caller's handler can report it through
// NoteFileFailure.
void WriteToFile(int16_t fileNum, const std::string& bytes) {
    try {
        downloadFiles().write(fileNum, bytes);
    } catch (const platform::RuntimeError&) {
        lastFailureReason = platform::trappedErrorReason();
        throw;
    }
}

void NoteFileFailure(const std::string& what, const std::string& fileName, const std::string& failed) {
    NoteRunFailure(what + " " + platform::Paths::toHost(fileName) + " could not be " + failed + ": " +
                   lastFailureReason);
}

// Absent names pass untouched. Regular files, links to them and links that resolve to nothing are
// removed, and character devices are kept and pass. Directories, pipes, sockets and block devices
// fail with their reason in lastFailureReason.
bool MakeWayForNewFile(const std::string& fileName) {
    const std::string hostPath = platform::Paths::toHost(fileName);
    struct stat entry {};
    // A name out of bounds is left to OpenFile, which refuses it with its reason.
    if (!FileWithinLimit(hostPath) || ::lstat(hostPath.c_str(), &entry) != 0)
        return true;
    struct stat target {};
    if (::stat(hostPath.c_str(), &target) != 0 || S_ISREG(target.st_mode)) {
        std::remove(hostPath.c_str());
        return true;
    }
    if (S_ISCHR(target.st_mode))
        return true;
    lastFailureReason = S_ISDIR(target.st_mode)    ? std::strerror(EISDIR)
                        : S_ISFIFO(target.st_mode) ? "Is a named pipe"
                        : S_ISSOCK(target.st_mode) ? "Is a socket"
                                                   : "Is a block device";
    return false;
}

void CloseFile(int16_t fileNum) {
    downloadFiles().close(fileNum);
}

// Past the end nothing is appended, so a read beyond the file leaves text unchanged.
void ReadNextChar(int16_t fileNum, std::string& text) {
    if (!downloadFiles().atEnd(fileNum))
        text += downloadFiles().readByte(fileNum);
}

void UpdateDataFile(const std::string& lineText, const std::string& value) {
    int16_t number = kFileNotOpened;
    try {
        // With no data file named the reply cannot be kept, so the run is aborted rather than
        // passing.
        if (DataFile.empty()) {
            Abort = true;
            Display("Error opening Data File");
            NoteRunFailure("no data file is named for the reply (a DATA_FILE line or a [DAT] line names one)");
            return;
        }
        number = OpenFile(DataFile, kTextAppend);
        if (number == kFileNotOpened) {
            Abort = true;
            Display("Error opening Data File");
            NoteFileFailure("data file", DataFile, "opened");
            return;
        }
        // Cleared after the open so a failing write reports its own reason, not one left by an
        // open retry.
        lastFailureReason.clear();
        // One line per reply: date text, DownloadID, the command line and the value, separated by
        // commas.
        WriteToFile(number, platform::nowGeneralDateText() + ", " + DownloadID + ", " + lineText + ", " + value +
                                 kLineEnd);
        CloseFile(number);
    } catch (...) {
        CloseFile(number);
        const std::string error = trappedErrorLine("", ": ");
        Display(error);
        Display("Error updating data file");
        // The system's reason kept by WriteToFile wins; the trapped error text is used only when
        // none was kept.
        if (lastFailureReason.empty())
            lastFailureReason = error;
        NoteFileFailure("data file", DataFile, "written");
        // The reply did not reach the data file: the run must not pass for a good one.
        Abort = true;
    }
}

// Returns false, with Abort set and StatusRecordFailure naming the file and reason, when the
// status file cannot be opened or written.
bool WriteStatusRecord(int16_t result, const std::string& fileName) {
    int16_t number = kFileNotOpened;
    const auto failed = [](const std::string& reason) {
        // A run whose record is missing must not pass for a good one.
        Abort = true;
        statusRecordFailure = "status file " + platform::Paths::toHost(StatusFile) + " could not be written: " + reason;
        return false;
    };
    try {
        statusRecordFailure.clear();
        number = OpenFile(StatusFile, kTextAppend);
        if (number == kFileNotOpened) {
            Display("Error opening Status File");
            return failed(lastFailureReason);
        }
        lastFailureReason.clear();
        int counted = 0;
        auto write = [&](const std::string& line) { WriteToFile(number, line + kLineEnd); };
        auto writeCounted = [&](const std::string& line) {
            write(line);
            ++counted;
        };

        write("  ");
        writeCounted(label("DL Status Record:") + platform::nowGeneralDateText());
        writeCounted(label("DL ID:") + DownloadID);
        writeCounted(label("File:") + fileName);
        writeCounted(label("Status:") + (result == kResultOk ? "Download OK" : "Download Fail"));
        // A failed run adds the expected and received text for a mismatch, or an Error line for
        // other and timeout. It then adds the script line, "Please Check:" and each hint that
        // matches.
        if (result != kResultOk) {
            if (result == kResultStatusMismatch) {
                writeCounted(label("Status Expected:") + StatusExpected);
                writeCounted(label("Status Received:") + StatusReceived);
            } else if (result == kResultOther) {
                writeCounted(label("Error:") + "Other");
            } else if (result == kResultTimeout) {
                writeCounted(label("Error:") + "Timeout");
            }
            writeCounted(label("Script Line:") + std::to_string(ScriptLine));
            writeCounted("Please Check:");
            // HintCount is clamped to 0..kMaxHints so the loop stays inside HintText.
            const int hints = std::clamp<int>(HintCount, 0, kMaxHints);
            for (int k = 0; k < hints; ++k)
                if (const std::string text = ProcessErrorData(result, HintText[k]); !text.empty())
                    writeCounted("  " + text);
        }
        // A clean run counts 4 lines and ends "4.   Status Record Complete."; a timeout with one
        // matching hint counts 4 + Error + Script Line + Please Check + 1 = 8.
        write(std::to_string(counted) + ".   Status Record Complete.");
        CloseFile(number);
        return true;
    } catch (...) {
        CloseFile(number);
        const std::string error = trappedErrorLine("", ": ");
        Display(error);
        Display("Error updating status file");
        return failed(lastFailureReason.empty() ? error : lastFailureReason);
    }
}

std::string StatusRecordFailure() { return statusRecordFailure; }

// A hint "(ALL,A,T)Check cable" is joined as "ALL,A,T,Check cable" and read with
// GetConfigParameters as scope, kind, when and text. Hints without both parentheses give "" and
// are not written.
std::string ProcessErrorData(int16_t result, const std::string& hint) {
    try {
        const size_t open = hint.find('(');
        if (open == std::string::npos)
            return "";
        const size_t close = hint.find(')', open + 1);
        if (close == std::string::npos)
            return "";
        const std::string joined = hint.substr(open + 1, close - open - 1) + "," + hint.substr(close + 1);

        const std::string scope = platform::upperAscii(GetConfigParameters(1, joined));
        const std::string kind = platform::upperAscii(GetConfigParameters(2, joined));
        const std::string when = platform::upperAscii(GetConfigParameters(3, joined));
        const std::string text = GetConfigParameters(4, joined);

        // when picks the result: T timeout, S status mismatch, O other.
        const bool whenMatches = (when == "T" && result == kResultTimeout) ||
                                 (when == "S" && result == kResultStatusMismatch) ||
                                 (when == "O" && result == kResultOther);
        const bool scopeMatches = scope == "ALL" || scope == "VRN" || scope == "EPS" || scope == PrinterModel;
        const bool opos = ConnectionMode == "OPOS";
        const bool kindMatches = kind == "A" || (kind == "D" && !opos) || (kind == "I" && opos);
        return whenMatches && scopeMatches && kindMatches ? text : "";
    } catch (...) {
        Display("Error processing error data");
        Abort = true;
        return "";
    }
}
