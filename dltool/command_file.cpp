#include "dltool/command_file.h"

#include <array>
#include <filesystem>
#include <string_view>

#include "console_line/run_exit.h"
#include "dltool/binary_build.h"
#include "dltool/command_handlers.h"
#include "dltool/command_parameters.h"
#include "dltool/data_lines.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/dl_windows.h"
#include "dltool/file_downloads.h"
#include "dltool/file_handler.h"
#include "dltool/filter_component.h"
#include "dltool/flash_download.h"
#include "dltool/printer_reset.h"
#include "dltool/run_failure.h"
#include "dltool/setup_defaults.h"
#include "dltool/tool_procedures.h"
#include "dltool/trapped_error.h"
#include "dltool/usb_port_manager.h"
#include "dltool/utility_command.h"
#include "platform/dispatcher.h"
#include "platform/paths.h"
#include "platform/text_util.h"

namespace {

enum SectionId : int16_t {
    kHex = 1,
    kText = 2,
    kLogo = 4,
    kBitmap = 5,
    kBinary = 6,
    kExpect = 7,
    kStatus = 8,
    kDelay = 9,
    kWait = 10,
    kNested = 11,
    kBoot = 12,
    kFlash = 13,
    kBaud = 14,
    kPrinter = 15,
    kTimeout = 16,
    kDrive = 17,
    kPath = 18,
    kSave = 19,
    kUtility = 20,
    kMessage = 21,
    kGraphics = 22,
    kPort = 23,
    kGetData = 24,
    kDataFile = 25,
    kForeignDrive = 26,
    kApostrophe = 27,
    kClearHints = 28,
    kHint = 29,
    kOpos = 30,
};

struct Section {
    std::string_view header;
    SectionId id;
};

constexpr std::array<Section, 30> kSections = {{
    {"[HEX", kHex},        {"[QUO", kHex},          {"[TEX", kText},       {"[LOG", kLogo},
    {"[BMP", kBitmap},     {"[BIN", kBinary},       {"[EXP", kExpect},     {"[STA", kStatus},
    {"[DEL", kDelay},      {"[WAI", kWait},         {"[CON", kNested},     {"[BOO", kBoot},
    {"[FLA", kFlash},      {"[DL_", kBaud},         {"[PTR", kPrinter},    {"[TIM", kTimeout},
    {"[DRI", kDrive},      {"[PAT", kPath},         {"[SAV", kSave},       {"[UTI", kUtility},
    {"[MES", kMessage},    {"[GFX", kGraphics},     {"[POR", kPort},       {"[GET", kGetData},
    {"[DAT", kDataFile},   {"[FOR", kForeignDrive}, {"[APO", kApostrophe}, {"[ETO", kClearHints},
    {"[EDA", kHint},       {"[OPO", kOpos},
}};

constexpr const char* kFilterUnavailable = "Filter Driver is not available.  Unable to download.";
constexpr int16_t kHourglass = 11;
constexpr int16_t kDefaultPointer = 0;
constexpr int64_t kFilterPollMs = 100;

// The system's reason why the command file of the running top-level run did not open.
std::string commandFileFailure;

int16_t sectionIdOf(const std::string& header) {
    for (const Section& section : kSections)
        if (section.header == header)
            return section.id;
    return 0;
}

bool keepsText(int16_t id) { return id == kText || id == kMessage; }

std::string clearedOrLine(const std::string& line) {
    const std::string word = platform::upperAscii(line);
    return word == "INIT" || word == "CLEAR" ? "" : line;
}

void setMousePointer(int pointer) {
    if (MainForm)
        MainForm->SetMousePointer(pointer);
}

// A printer reset from a command file: the printer drops off the bus, so the link is restarted
// through the USB printer class.
void resetFromCommandFile() {
    toolProcedures().PortReady(std::string("\x1D\xFF", 2));
    RestartLinkAfterReset();
}

// What a failed automatic run reports on standard error besides its exit status: where it
// stopped, and the port or file and the system's reason that stopped it when its step noted
// them, else `otherwise`.
std::string failureReason(const std::string& name, const std::string& otherwise) {
    const std::string& noted = RunFailureCause();
    return "command file " + name + " failed on line " + std::to_string(ScriptLine) + ": " +
           (noted.empty() ? otherwise : noted);
}

std::string errorKindText() {
    return ErrorKind == kResultTimeout          ? "Timeout"
           : ErrorKind == kResultStatusMismatch ? "Status mismatch"
                                                : "Other";
}

// Adds why the run's status record is missing to the reason of its failure.
std::string withRecordFailure(const std::string& reason, bool recorded) {
    return recorded ? reason : reason + "; " + StatusRecordFailure();
}

// Records a failed run of automatic mode for the program's exit status. A command file named
// by a "[CON" line that does not open fails the file that names it, at that line, which is
// recorded when that file ends.
void recordFailedRun(bool opened, const std::string& name, bool recorded) {
    if (ManualMode || (!opened && ScriptDepth > 0))
        return;
    if (!opened)
        RecordRunFailure(RunExit::FileNotOpened,
                         withRecordFailure("Invalid File Name " + ScriptFile + ": " + commandFileFailure, recorded));
    else if (const std::string port = toolProcedures().PortUnavailable(); !port.empty())
        RecordRunFailure(RunExit::PortUnavailable, withRecordFailure(port, recorded));
    else
        RecordRunFailure(RunExit::Failed, withRecordFailure(failureReason(name, errorKindText()), recorded));
}

// Writes the status record of a run when records are on; false when it could not be written.
bool recordRun(int16_t result, const std::string& name) {
    return !StatusRecordOn || WriteStatusRecord(result, name);
}

// "[TIM": the time-out of the waits that follow, in tenths of a second. A value that is no whole
// number stops the run like any handler's error.
void setTimeoutPeriod(const std::string& line) {
    try {
        TimeoutPeriod = int32_t{WholeNumberOf("time-out", line)} * 100;
    } catch (...) {
        reportTrappedError("Time Out Command Error");
    }
}

void addHint(const std::string& line) {
    if (HintCount > kMaxHints - 1) {
        Display("Can't load, too many errors");
        Abort = true;
        return;
    }
    HintText[HintCount] = line;
    ++HintCount;
}

// A "[CON" line: runs the named command file, then goes on in this one at its own file, line,
// section and loops.
void runNestedFile(const std::string& line) {
    if (ScriptDepth >= kMostWaitingFiles) {
        Display("Command files nested too deep, not run: " + line);
        NoteRunFailure("command file " + platform::Paths::toHost(line) + ": Command files nested too deep, not run");
        Abort = true;
        return;
    }
    const int16_t section = SectionType;
    const int64_t lineNumber = ScriptLine;
    const int16_t loopLevel = LoopLevel;
    SaveFileNumber(ScriptFileNum, ScriptFile);
    FileActive = false;
    if (!Abort)
        ProcessCommandFile(line);
    FileActive = true;
    // Loops the nested file left open ended with it.
    LoopLevel = loopLevel;
    const int16_t number = GetFileNumber();
    if (number != 0) {
        ScriptFileNum = number;
        SectionType = section;
        ScriptLine = lineNumber;
    }
}

void dispatchLine(int16_t id, const std::string& line) {
    const bool building = SaveFileOpen;
    switch (id) {
    case kHex:
        if (platform::upperAscii(line) == "1D FF")
            resetFromCommandFile();
        else
            ProcessDataLine(line);
        break;
    case kText:
        ProcessMixedTextLine(line.empty() ? "[0A][NP]" : line);
        break;
    case kLogo:
        DownloadGraphicsFile(3, line);
        break;
    case kBitmap:
        DownloadGraphicsFile(2, line);
        break;
    case kBinary:
        DownloadGraphicsFile(1, line);
        break;
    case kExpect:
        building ? BuildBinaryFile(2, line) : ExpectCommand(line);
        break;
    case kStatus:
        building ? BuildBinaryFile(3, line) : WaitForStatus(line);
        break;
    case kDelay:
        building ? BuildBinaryFile(1, line) : DelayCommand(line);
        break;
    case kWait:
        WaitCommand(line);
        break;
    case kNested:
        runNestedFile(line);
        break;
    case kBoot:
        building ? BuildBinaryFile(8, line) : DownloadBootFile(line);
        break;
    case kFlash:
        building ? BuildBinaryFile(9, line) : DownloadFlash(line);
        break;
    case kBaud:
        if (building)
            BuildBinaryFile(5, line);
        else
            toolProcedures().BaudLine(line);
        break;
    case kPrinter:
        break;
    case kPort:
        if (!building)
            toolProcedures().PortConfigLine(line);
        break;
    case kTimeout:
        if (building)
            BuildBinaryFile(7, line);
        else
            setTimeoutPeriod(line);
        break;
    case kDrive:
        ActiveDrive = clearedOrLine(line);
        break;
    case kPath:
        ActivePath = clearedOrLine(line);
        break;
    case kSave:
        if (!building)
            OpenSaveFile(line);
        break;
    case kUtility:
        ProcessUtilityCommand(line, ScriptFileNum);
        break;
    case kMessage:
        Display(line);
        break;
    case kGraphics:
        DownloadGraphicsFile(4, line);
        break;
    case kGetData:
        // A data request has no record of its own in a binary file: it is made as in normal mode.
        WaitDataCommand(line);
        if (!Abort)
            UpdateDataFile(line, ResponseText);
        break;
    case kDataFile:
        DataFile = GetScriptParameters(1, true, line);
        break;
    case kForeignDrive:
        ForeignDrive = clearedOrLine(line);
        break;
    case kApostrophe:
        ApostropheOn = !line.empty() && platform::upperAscii(line.substr(0, 1)) == "E";
        break;
    case kClearHints:
        HintCount = 0;
        break;
    case kHint:
        addHint(line);
        break;
    case kOpos:
        toolProcedures().OposLine(line);
        break;
    default:
        Display("Warning:  Unknown line in Command File");
        Display(line);
        break;
    }
}

// Steps of one line read from the file. `lastKnown` is the id of the last header this run
// recognised, which an unknown header keeps in force.
void processLine(std::string line, int16_t& lastKnown) {
    if (!line.empty() && line[0] == '[') {
        const int16_t id = sectionIdOf(platform::upperAscii(line.substr(0, 4)));
        if (id == 0)
            Display("Unknown Section");
        else
            lastKnown = id;
        SectionType = lastKnown;
        const size_t close = line.find(']');
        if (close == std::string::npos) {
            Display("Invalid Section Name");
            line.clear();
        } else {
            // The blank that separates the header from the rest of its line is not part of the rest.
            size_t restStart = close + 1;
            if (restStart < line.size() && line[restStart] == ' ')
                ++restStart;
            line.erase(0, restStart);
        }
        // A header alone is an empty line of its section: it only sets the section, except in
        // text and message sections, where it sends a line feed or shows an empty line.
    }
    if (!line.empty() && line[0] == '\'')
        return;
    if ((line.empty() || line[0] == ' ') && !keepsText(SectionType))
        return;
    if (!line.empty())
        RemoveSpaces(keepsText(SectionType), line);
    dispatchLine(SectionType, line);
}

std::string filterFailure(const std::string& fileName, const std::string& cause) {
    return "filter file " + platform::Paths::toHost(fileName) + " could not be downloaded: " + cause;
}

// A run that failed where no line of its file is to blame (its own trapped error, a filter file
// with no component to take it): it stops with its status record and, in automatic mode, with
// `reason` for the exit.
void failRunOutsideItsLines(int16_t result, const std::string& recordName, const std::string& reason) {
    Abort = true;
    const bool recorded = recordRun(result, recordName);
    if (!ManualMode)
        RecordRunFailure(RunExit::Failed, withRecordFailure(reason, recorded));
}

// A filter file in OPOS mode goes to the filter component. False when the file is no filter file
// and runs as an ordinary command file. A filter file that no component takes fails the run.
bool runFilterFile(const std::string& fileName) {
    const int16_t probe = OpenFile(fileName, kTextInput);
    if (probe == kFileNotOpened) {
        Display("Invalid File Name ");
        Abort = true;
        ErrorKind = kResultOther;
        return false;
    }
    std::string first;
    try {
        if (!downloadFiles().atEnd(probe))
            first = platform::upperAscii(downloadFiles().readLine(probe));
    } catch (...) {
        CloseFile(probe);
        throw;
    }
    CloseFile(probe);
    if (first.find("'DEF ") == std::string::npos || first.find("HEADER") == std::string::npos)
        return false;

    if (!FilterDriverFound || !FilterComponent) {
        try {
            FilterComponent = GetRunningFilterComponent();
        } catch (...) {
            Display(kFilterUnavailable);
            setMousePointer(kDefaultPointer);
            failRunOutsideItsLines(kResultOther, GetFileName(fileName), filterFailure(fileName, kFilterUnavailable));
            return true;
        }
        FilterDriverFound = true;
    }
    if (SetupForm)
        SetupForm->CommonBtnOff();
    setMousePointer(kHourglass);
    FilterComponent->DownloadBRX(fileName);
    bool done = false;
    for (;;) {
        FilterComponent->GetDownloadComplete(done);
        if (done || Abort)
            break;
        platform::dispatcher().waitFor(kFilterPollMs, [] { return Abort; });
    }
    setMousePointer(kDefaultPointer);
    if (SetupForm)
        SetupForm->CommonBtnOn(false, 0);
    return true;
}

void endOfRun(bool opened) {
    if (SaveFileOpen) {
        CloseFile(SaveFileNum);
        SaveFileOpen = false;
    }
    FileActive = false;
    // A nested file ends inside the run of the file that holds it, which stays busy.
    if (ScriptDepth == 0)
        PortBusy = false;
    const std::string name = GetFileName(ScriptFile);
    if (Abort) {
        Display("Error or operator requested Cancel.  Closing File ");
        recordFailedRun(opened, name, recordRun(ErrorKind, name));
        Abort = false;
        if (toolProcedures().RestoreBaudAfterError && SetupForm && SetupForm->cboomBaud() != BaudRate) {
            Display("Attempt to restore original baud rate");
            SetPrinterBaud("RESTORE");
        } else if (!ManualMode) {
            Display("Attempt to reset printer after error");
            ProcessDataLine("1D FF");
        }
        Abort = true;
        return;
    }
    if (!recordRun(kResultOk, name)) {
        // The run went well, but nobody can tell: it counts as failed.
        if (!ManualMode)
            RecordRunFailure(RunExit::Failed, StatusRecordFailure());
        return;
    }
    if (platform::equalsIgnoringCase(DeleteAfterRun, "True")) {
        std::error_code ignored;
        std::filesystem::remove(platform::Paths::toHost(ScriptFile), ignored);
    }
}

} // namespace

void ProcessCommandFile(const std::string& fileName) {
    bool filterFile = false;
    std::string recordName = GetFileName(fileName);
    int16_t file = kFileNotOpened;
    try {
        if (ConnectionMode == "OPOS" && fileName.size() >= 3 &&
            platform::upperAscii(fileName.substr(fileName.size() - 3)) == "BRX") {
            filterFile = true;
            if (runFilterFile(fileName))
                return;
            filterFile = false;
        }

        bool opened = true;
        if (!FileActive) {
            // Every top-level run waits with the configured time-out, whatever an earlier run's
            // "[TIM" lines set.
            if (ScriptDepth == 0) {
                TimeoutPeriod = kDefaultTimeoutPeriod;
                ForgetRunFailureCause();
            }
            ScriptFile = fileName;
            if (ScriptPathSet) {
                GetFinalPath(ScriptFile);
            } else {
                ScriptPath = fileName;
                ScriptPathSet = true;
            }
            recordName = GetFileName(ScriptFile);
            file = OpenFile(ScriptFile, kTextInput);
            if (file == kFileNotOpened) {
                Display("Invalid File Name " + ScriptFile);
                commandFileFailure = FileOpenFailureReason();
                NoteFileFailure("command file", ScriptFile, "opened");
                Abort = true;
                opened = false;
            } else {
                ScriptLine = 0;
                ScriptFileNum = file;
                FileActive = true;
            }
            ErrorKind = kResultOther;
        }

        if (file != kFileNotOpened) {
            int16_t lastKnown = 0;
            FileTable& files = downloadFiles();
            // The handlers may move the read position (LOOP NEXT), never the file number.
            while (!Abort && !ResetEndedRun && !files.atEnd(file)) {
                const std::string line = files.readLine(file);
                ++ScriptLine;
                processLine(line, lastKnown);
            }
            CloseFile(file);
            file = kFileNotOpened;
        }
        endOfRun(opened);
    } catch (...) {
        const std::string error = trappedErrorLine("File Access Error", ": ");
        if (filterFile) {
            Display(kFilterUnavailable);
            setMousePointer(kDefaultPointer);
        } else {
            Display(error);
            Display("Error Processing Script file. File Closed.");
        }
        if (file != kFileNotOpened)
            CloseFile(file);
        if (SaveFileOpen) {
            CloseFile(SaveFileNum);
            SaveFileOpen = false;
        }
        failRunOutsideItsLines(kResultStatusMismatch, recordName,
                               filterFile ? filterFailure(fileName, error) : failureReason(recordName, error));
    }
}

int16_t SaveFileNumber(int16_t fileNumber, const std::string& filePath) {
    try {
        if (ScriptDepth >= 0 && ScriptDepth < kMostWaitingFiles) {
            ScriptFileStack[ScriptDepth] = fileNumber;
            ScriptNameStack[ScriptDepth] = filePath;
            ++ScriptDepth;
        }
    } catch (...) {
        reportTrappedError("Save File Number Error ");
    }
    return 0;
}

int16_t GetFileNumber() {
    try {
        if (ScriptDepth < 1 || ScriptDepth > kMostWaitingFiles)
            return 0;
        --ScriptDepth;
        ScriptFile = ScriptNameStack[ScriptDepth];
        return ScriptFileStack[ScriptDepth];
    } catch (...) {
        reportTrappedError("Get File Number Error ");
        return 0;
    }
}
