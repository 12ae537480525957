#include "script/script_interpreter.h"

#include <cstdint>
#include <functional>
#include <optional>

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "platform/text_util.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_line.h"
#include "script/download_record.h"
#include "script/engine_pass.h"
#include "script/engine_procedures.h"
#include "script/file_procedures.h"
#include "script/file_table.h"
#include "script/line_converters.h"
#include "script/parameter_splitter.h"
#include "script/port_stop.h"
#include "script/program_language.h"
#include "script/response_waits.h"
#include "script/script_sections.h"
#include "script/script_support.h"
#include "script/script_windows.h"
#include "script/trapped_line.h"
#include "script/utility_commands.h"
#include "script/utility_steps.h"

namespace {

// The event mask of a DSR change, watched by a wait line that neither sends nor reads.
constexpr uint32_t kDsrChangeMask = 16;

const std::string kLogoPrefix("\x1d#", 2);
const std::string kEmptyTextLine("[0A][NP]");
// Why the script stopped when a download it named did not start (the download shows its own
// lines, and in auto mode ends the run with them).
const std::string kDownloadNotStarted = "the download did not start: ";

enum class Next { ReadOn, Return };

bool contains(const std::string& line, const char* word) {
    return line.find(word) != std::string::npos;
}

// One call of RunScript on one port.
class ScriptRun {
public:
    explicit ScriptRun(int port)
        : port_(port), work_(portWork(port)), record_(portRecord(port)) {}

    void run(bool stop, const std::string& fileName) {
        if (!record_.ScriptOpen && !open(fileName, false))
            stop = true;
        if (stop && !endFile())
            return;
        for (;;) {
            if (work_.PortStopFlag || fileTable().atEnd(record_.ScriptFileNum)) {
                if (!endFile())
                    return;
                continue;
            }
            std::string line = fileTable().readLine(record_.ScriptFileNum);
            ++record_.LineNumber;
            if (handleLine(line) == Next::Return)
                return;
        }
    }

private:
    // Opens a script file for reading; it becomes the port's running file. False, with the
    // port stopped, when it cannot be opened.
    bool open(const std::string& name, bool nested) {
        if (!OpenFile(name, kTextInput)) {
            DisplayLine(FileErrText);
            const std::string notOpened = "script " + name + " could not be opened: " + OpenFailureCause;
            if (!nested) {
                // Whatever stopped the port before is not why this script did not start.
                work_.PortStopFlag = false;
                notOpened_ = notOpened;
                record_.LineNumber = 0;
            }
            stop(notOpened);
            record_.ScriptFileNum = 0;
            return false;
        }
        record_.RecvText.clear();
        record_.ScriptFileNum = FileNum;
        record_.LineNumber = 0;
        record_.ScriptFile = name;
        record_.ScriptOpen = true;
        work_.PortStopFlag = false;
        work_.ScriptActive = true;
        work_.SecondPortIndex = 0;
        work_.SecondPortOn = false;
        if (!nested) {
            // A skip left over from a script that was cancelled inside a false IF or WHILE
            // would swallow the new script's lines.
            record_.SkipMode = false;
            record_.SkippedWhiles = 0;
            record_.PassedFailure.clear();
        }
        return true;
    }

    // Closes the running file. True when a parent file goes on; false when the script ended.
    bool endFile() {
        if (work_.PortStopFlag && !stoppedAt_)
            stoppedAt_ = StopPlace{record_.ScriptFile, record_.LineNumber};
        if (record_.ScriptFileNum != 0)
            CloseFile(record_.ScriptFileNum);
        // A loop the file left open ends with it: the parent's own loops go on where they were.
        while (record_.Level > 0 &&
               record_.LevelFileNum.at(static_cast<size_t>(record_.Level - 1)) == record_.ScriptFileNum)
            --record_.Level;
        record_.ScriptFileNum = 0;
        if (const std::optional<ParentScript> parent = GetFileNumber(port_)) {
            record_.ScriptFileNum = parent->FileNum;
            record_.ScriptFile = parent->ScriptFile;
            record_.LineNumber = parent->LineNumber;
            work_.SectionCode = parent->SectionCode;
            return true;
        }
        endScript();
        return false;
    }

    void endScript() {
        EndCapture(port_);
        RunExit exit = RunExit::Succeeded;
        std::string reason;
        if (work_.PortStopFlag) {
            const StopPlace place = stoppedAt_.value_or(StopPlace{record_.ScriptFile, record_.LineNumber});
            exit = notOpened_ ? RunExit::FileNotOpened : RunExit::Failed;
            reason = notOpened_ ? *notOpened_ : scriptStopReason(place.file, place.line, stopCause(port_, kCancelLine));
            DisplayLine(std::string(kCancelLine) + " on line " + displayNumber(place.line));
        } else if (!record_.PassedFailure.empty()) {
            // The script went on past a wait that timed out or a capture file it could not
            // open: it ran, but did not succeed.
            exit = RunExit::Failed;
            reason = record_.PassedFailure;
        }
        record_.ScriptOpen = false;
        work_.ScriptActive = false;
        work_.stop({});
        // A wait for an image from a TCP client that did not end puts its address back here.
        RestoreTcpAddr(port_);
        if (isPortNumber(work_.SecondPortIndex))
            RestoreTcpAddr(work_.SecondPortIndex);
        UnloadMainFormInAutoMode(exit, reason);
    }

    void stop(const std::string& reason) { work_.stop(reason); }
    // Shows `line` and stops the script for it.
    void fail(const std::string& line) { failPort(port_, line); }

    Next handleLine(std::string line) {
        const bool skipping = record_.SkipMode;
        if (skipping) {
            if (contains(line, "WHILE"))
                ++record_.SkippedWhiles;
            if (contains(line, "ENDF") || contains(line, "ELSE") || contains(line, "ENDW"))
                record_.SkipMode = false;
        }
        // An ELSE statement needs to know whether its line ended a skip.
        record_.LineEndedSkip = skipping && !record_.SkipMode;
        if (record_.SkipMode)
            return Next::ReadOn;
        if (!line.empty() && line.front() == '[')
            line = takeHeader(line);

        const int16_t section = work_.SectionCode;
        const bool plainText = section == kTextSection || section == kMessageSection;
        if (!plainText && !StripLeadingSpaces(line))
            DisplayLine("Invalid data line");
        if (!line.empty() && line.front() == '\'')
            return Next::ReadOn;
        const bool takesEmptyLines = plainText || section == kBeepSection ||
                                     section == kResetSection;
        if ((line.empty() || line.front() == ' ') && !takesEmptyLines)
            return Next::ReadOn;
        if (!line.empty() && !CheckComment(plainText, line))
            DisplayLine(ParseErrText);
        return dispatch(section, line);
    }

    // Selects the section a header line names and gives what follows the header on its line:
    // the text after the character that follows the first "]".
    std::string takeHeader(const std::string& line) {
        const std::string header = platform::upperAscii(line.substr(0, 4));
        if (const std::optional<int16_t> section = sectionOfHeader(header))
            work_.SectionCode = *section;
        else
            DisplayLine("Unknown Section " + header);
        const size_t close = line.find(']');
        if (close == std::string::npos || close + 1 >= line.size())
            return std::string();
        return line.substr(close + 2);
    }

    Next dispatch(int16_t section, const std::string& line) {
        switch (section) {
        case kHexSection:
            if (line.empty())
                return Next::ReadOn;
            return queueConverted(ProcessDataLine(line));
        case kTextSection:
            return queueConverted(ProcessMixedLine(line.empty() ? kEmptyTextLine : line));
        case kLogoSection:
        case kBitmapSection:
        case kBinarySection:
            return fileDownload(section, line);
        case kExpectSection:
            SetPortString(port_, line);
            return Next::ReadOn;
        case kStatusSection:
            return statusLine(line);
        case kDelaySection:
            if (!SetDelay(port_, line))
                stop(delayRefusal(line));
            return Next::Return;
        case kWaitSection:
            waitLine(line);
            return Next::Return;
        case kContinueSection:
            nestedFile(line);
            return Next::ReadOn;
        case kBootSection:
            return download(line, engineProcedures().BootDownload, work_.BootDlActive,
                            kBootDownloadNotAvailable, true);
        case kFlashSection:
            return flashDownload(line);
        case kImageBankSection:
            if (download(line, engineProcedures().ImagerBankDownload, work_.ImageDlActive,
                         kImageDownloadNotAvailable, true) == Next::ReadOn)
                return Next::ReadOn;
            work_.ReadMode = ReadStopMode;
            return Next::Return;
        case kUtilitySection:
            ProcessUtilityCommand(port_, line, record_.ScriptFileNum);
            return work_.DelayPending ? Next::Return : Next::ReadOn;
        case kMessageSection:
            DisplayLine(line);
            return Next::ReadOn;
        case kPortSection:
            ProcPortCmd(port_, line);
            return Next::ReadOn;
        case kBeepSection:
            if (ScriptWindows* windows = scriptWindows())
                windows->Beep();
            return Next::ReadOn;
        case kResetSection:
            ResetPrinter(port_);
            return Next::Return;
        case kProgramSection:
            if (!ProcessProgLine(port_, line))
                DisplayLine(ProgErrText);
            return Next::ReadOn;
        case kTiffSection:
            tiffLine(line);
            return Next::ReadOn;
        default:
            return Next::ReadOn;
        }
    }

    // Queues the bytes a converter left in ParamResult. A line that does not convert sends
    // nothing; its reason is shown and the script goes on.
    Next queueConverted(bool converted) {
        if (!converted) {
            DisplayLine(ParseErrText);
            // The script goes on past a line it cannot send; the run it belongs to fails for it.
            NotePassedFailure(port_, "failed", ParseErrText);
            return Next::ReadOn;
        }
        QueueWrite(port_, ParamResult);
        return Next::Return;
    }

    // Field `n` of the line, taken to the end of the line; nothing, with the reason shown and
    // the script stopped, when it cannot be taken or is missing.
    std::optional<std::string> fieldToEnd(int n, const std::string& line) {
        if (!GetParameter(n, ' ', true, line)) {
            fail(ParseErrText);
            return std::nullopt;
        }
        if (ParamResult.empty()) {
            fail("Missing file name in line " + line);
            return std::nullopt;
        }
        return ParamResult;
    }

    // [LOG and [BMP: a hex slot number and a file name; [BIN: a word and a file name.
    Next fileDownload(int16_t section, const std::string& line) {
        std::string prefix;
        if (section != kBinarySection) {
            // The slot number: one byte in hex. A slot that does not convert is refused rather
            // than sent as 00.
            if (!GetParameter(1, ' ', false, line)) {
                fail(ParseErrText);
                return Next::ReadOn;
            }
            const std::string slot = ParamResult;
            if (!ProcessHexLine(slot)) {
                fail(ParseErrText);
                return Next::ReadOn;
            }
            prefix = kLogoPrefix + ParamResult;
            if (section == kBitmapSection)
                prefix += '\x1b';
        }
        const std::optional<std::string> file = fieldToEnd(2, line);
        if (!file)
            return Next::ReadOn;
        const auto& downloadFile = engineProcedures().DownloadFile;
        if (!downloadFile) {
            notAvailable(port_, kFileDownloadNotAvailable);
            return Next::ReadOn;
        }
        SetDefaultPath(port_, record_.ScriptFile);
        if (!downloadFile(port_, false, prefix, *file)) {
            stop(kDownloadNotStarted + *file);
            return Next::ReadOn;
        }
        // A step that leaves nothing to send has ended the download (an empty file without a
        // prefix): there is no next step to run.
        if (WaitOutputBytes.empty())
            return Next::ReadOn;
        QueueWrite(port_, WaitOutputBytes);
        work_.FileDlActive = true;
        return Next::Return;
    }

    // [BOO and [IMA: the line is the file name. Starts the download and queues its first bytes.
    Next download(const std::string& line,
                  const std::function<bool(int, bool, const std::string&)>& procedure,
                  bool& active, const char* notAvailableLine, bool withDefaultPath) {
        const std::optional<std::string> file = fieldToEnd(1, line);
        if (!file)
            return Next::ReadOn;
        if (!procedure) {
            notAvailable(port_, notAvailableLine);
            return Next::ReadOn;
        }
        if (withDefaultPath)
            SetDefaultPath(port_, record_.ScriptFile);
        if (!procedure(port_, false, *file)) {
            stop(kDownloadNotStarted + *file);
            return Next::ReadOn;
        }
        QueueWrite(port_, WaitOutputBytes);
        active = true;
        return Next::Return;
    }

    Next flashDownload(const std::string& line) {
        if (download(line, engineProcedures().FlashDownload, work_.FlashDlActive,
                     kFlashDownloadNotAvailable, false) == Next::ReadOn)
            return Next::ReadOn;
        if (ExpectedCount != 0) {
            QueueReply(port_, ExpectedCount, ExpectedCount, ReadStopMode);
            work_.StatusCheckPending = false;
        }
        return Next::Return;
    }

    Next statusLine(const std::string& line) {
        if (!SetResponseCheck(port_, line)) {
            DisplayLine(kInvalidWaitLine);
            return Next::ReadOn;
        }
        work_.SendBuffer = WaitOutputBytes;
        if (WaitOutputBytes.empty()) {
            DisplayLine(kInvalidWaitLine);
            return Next::Return;
        }
        work_.WritePending = true;
        if (ExpectedCount != 0) {
            WaitReadMode = STOP_R_NUM;
            QueueReply(port_, ExpectedCount, WaitBlockCount, WaitReadMode);
            work_.StatusCheckPending = true;
        }
        return Next::Return;
    }

    // A wait line acts on the second port while the script's second-port mode is on.
    void waitLine(const std::string& line) {
        const int target = work_.SecondPortOn ? work_.SecondPortIndex : port_;
        PortWorkEntry& wait = portWork(target);
        WaitOutputBytes.clear();
        ParseErrText.clear();
        ProcessWaitCmd(target, line);
        // Bytes it cannot convert are not sent, and the script goes on; its run fails for them.
        if (!ParseErrText.empty())
            NotePassedFailure(port_, "failed", ParseErrText);
        wait.SendBuffer = WaitOutputBytes;
        if (!WaitOutputBytes.empty()) {
            wait.WritePending = true;
            if (ExpectedCount != 0) {
                QueueReply(target, ExpectedCount, WaitBlockCount, WaitReadMode);
                wait.StatusCheckPending = false;
            }
        } else if (ExpectedCount != 0) {
            // Nothing to send: the read is armed, and unless a second port is being waited
            // for, its reply is taken in as unasked data while the script goes on.
            QueueReply(target, ExpectedCount, WaitBlockCount, WaitReadMode);
            wait.StatusCheckPending = false;
            wait.ReadActive = work_.SecondPortOn;
        } else if (!PortCollection.item(target)->EventWatchStartedOk(kDsrChangeMask)) {
            DisplayLine(kInvalidWaitLine);
        }
    }

    // [CON: the named file runs next, then this one goes on after the line.
    void nestedFile(const std::string& line) {
        if (!GetParameter(1, ' ', true, line)) {
            fail(ParseErrText);
            return;
        }
        std::string name = ParamResult;
        if (!GetCompletePath(name, record_.ScriptFile)) {
            fail(FileErrText);
            return;
        }
        const ParentScript parent{record_.ScriptFileNum, record_.ScriptFile, record_.LineNumber,
                                  work_.SectionCode};
        if (!PutFileNumber(port_, parent)) {
            fail("Too many nested script files: " + name);
            return;
        }
        open(name, true);
    }

    void tiffLine(const std::string& line) {
        const EngineProcedures& procedures = engineProcedures();
        if (!procedures.ProcessTiffFile || !procedures.TiffErrText) {
            notAvailable(port_, kImageToolsNotAvailable);
            return;
        }
        if (!procedures.ProcessTiffFile(port_, line))
            fail(procedures.TiffErrText());
    }

    const int port_;
    PortWorkEntry& work_;
    ScriptRecord& record_;
    // Where the script was stopped: the file and its line, for the cancel message and the
    // run's reason.
    struct StopPlace {
        std::string file;
        int64_t line = 0;
    };
    std::optional<StopPlace> stoppedAt_;
    // The script file named to run and why it could not be opened.
    std::optional<std::string> notOpened_;
};

} // namespace

void RunScript(int port, bool stop, const std::string& fileName) {
    // A line may wait while it runs (a port closed and opened again): no engine pass may take a
    // step meanwhile, on this script's port or any other, whether the engine runs the line or
    // the send that starts the script runs its first one itself.
    const EngineHold hold;
    try {
        ScriptRun(port).run(stop, fileName);
    } catch (...) {
        failPort(port, trappedLine("File Access Error", ": ", true));
    }
}

void InstallScriptInterpreter() { engineProcedures().RunScript = RunScript; }
