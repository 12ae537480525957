#include "script/utility_commands.h"

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "platform/runtime_error.h"
#include "portmgr/main_window_services.h"
#include "portmgr/port_line.h"
#include "portmgr/port_manager.h"
#include "portmgr/port_switching.h"
#include "portmgr/port_table.h"
#include "script/capture_counter.h"
#include "script/engine_procedures.h"
#include "script/line_converters.h"
#include "script/number_text.h"
#include "script/parameter_splitter.h"
#include "script/response_box.h"
#include "script/script_rewind.h"
#include "script/script_support.h"
#include "script/script_windows.h"
#include "script/trapped_line.h"
#include "script/utility_steps.h"

namespace {

constexpr const char* kPrintError = "Print Error. Abort speed test.";

// Field 3 of the line, taken to its end, as a number for a SETU value; `failure` is shown when
// the field cannot be taken.
template <typename Apply>
void setupValue(const std::string& line, const char* failure, Apply apply) {
    if (!GetParameter(3, ' ', true, line)) {
        DisplayLine(failure);
        return;
    }
    apply(leadingNumberOrRaise(ParamResult));
}

// SETU on `port`, for the script running on `scriptPort`: a capture file it cannot open is a
// failure the script goes on past.
void setupCommand(int scriptPort, int port, const std::string& sub, const std::string& line) {
    PortWorkEntry& work = portWork(port);
    ScriptRecord& record = portRecord(port);
    if (sub == "RTXT") {
        work.RecvHexMode = false;
    } else if (sub == "RHEX") {
        work.RecvHexMode = true;
    } else if (sub == "FILO") {
        if (const std::optional<std::string> refused = OpenCaptureFile(port, line))
            NotePassedFailure(scriptPort, "failed", *refused);
    } else if (sub == "FILC") {
        CloseCaptureFile(port);
    } else if (sub == "FILK") {
        DeleteNextCaptureFile(port, line);
    } else if (sub == "WRIN") {
        setupValue(line, "Invalid WRIN Parameter", [&](int32_t n) {
            record.WriteInCount = n;
            work.ReadBlockCount = n;
        });
    } else if (sub == "WANU") {
        setupValue(line, "Invalid WANU Parameter", [&](int32_t n) {
            record.ExpectCount = n;
            record.RecvCount = 0;
        });
    } else if (sub == "RBLK") {
        work.BlockReadReq = true;
        work.BlockReadOn = false;
        work.BlockReadCount = 0;
    } else if (sub == "EVNT") {
        setupValue(line, "Invalid EVNT Parameter", [](int32_t n) { YieldDivider = n; });
    } else if (sub == "ASTK") {
        setupValue(line, "Invalid ASTK Parameter", [](int32_t n) { presetFileCount(n); });
    } else {
        DisplayLine("Unknown SETU parameter");
    }
}

// Puts the port list's selection back when it goes out of scope.
class PortListSelection {
public:
    PortListSelection() : windows_(scriptWindows()) {
        if (windows_)
            saved_ = windows_->PortListIndex();
    }
    ~PortListSelection() {
        if (windows_)
            windows_->SetPortListIndex(saved_);
    }
    PortListSelection(const PortListSelection&) = delete;
    PortListSelection& operator=(const PortListSelection&) = delete;

    void select(int index) {
        if (windows_)
            windows_->SetPortListIndex(index);
    }

private:
    ScriptWindows* windows_;
    int saved_ = -1;
};

// Switches port `target` on or off unless its line shows it so already. A failure shows the
// port manager's reason and stops the script's port.
void switchPort(int scriptPort, int target, bool on) {
    const std::string line = PortCfg(target);
    if (on ? !lineIsOff(line) : !lineIsOn(line))
        return;
    if (!(on ? OpenPort(line, target) : ClosePort(line, target))) {
        DisplayLine(PortErrText);
        portWork(scriptPort).stop(PortErrText);
        return;
    }
    if (on)
        OffToOn(target);
    else
        OnToOff(target);
}

// The second port, switched with its entry selected in the port list meanwhile.
void switchSecondPort(int port, bool on) {
    const int second = portWork(port).SecondPortIndex;
    PortCfg(second); // run-time error 9 while there is no second port, before anything changes
    PortListSelection selection;
    selection.select(second - 1);
    switchPort(port, second, on);
}

void commCommand(int port, const std::string& sub) {
    PortWorkEntry& work = portWork(port);
    if (sub == "SEC") {
        work.SecondPortOn = true;
        if (MainWindowServices* windows = mainWindowServices())
            windows->GetSetIndex(true, work.SecondPortIndex);
    } else if (sub == "SON") {
        switchSecondPort(port, true);
    } else if (sub == "SOFF") {
        switchSecondPort(port, false);
    } else if (sub == "AON") {
        switchPort(port, port, true);
    } else if (sub == "AOFF") {
        switchPort(port, port, false);
    } else {
        work.SecondPortOn = false;
    }
}

void loopCommand(int port, const std::string& sub, int fileNumber) {
    ScriptRecord& record = portRecord(port);
    if (sub == "NEXT") {
        // Only a loop of this file can be gone back to.
        if (record.Level < 1 || record.LevelFileNum.at(static_cast<size_t>(record.Level - 1)) != fileNumber) {
            DisplayLine("LOOP NEXT without valid LOOP start");
            return;
        }
        const size_t i = static_cast<size_t>(record.Level - 1);
        if (--record.LoopCount.at(i) < 1) {
            --record.Level;
            return;
        }
        record.LineNumber = record.LevelStartLine.at(i);
        RewindScript(fileNumber, record.LineNumber);
        return;
    }
    if (record.Level < 0 || record.Level >= kMaxLevels)
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
    const size_t slot = static_cast<size_t>(record.Level);
    record.LoopCount[slot] = wholeNumberOrRaise(sub);
    if (record.LoopCount[slot] < 1) {
        DisplayLine("0 count loop ignored");
        return;
    }
    record.LevelStartLine[slot] = record.LineNumber;
    record.LevelFileNum[slot] = fileNumber;
    ++record.Level;
}

std::string responseText() {
    const ResponseBox* box = responseBox();
    return box ? box->Text() : std::string();
}

void clearResponseBox() {
    if (ResponseBox* box = responseBox())
        box->SetText(std::string());
}

// The text converted as a text line and printed; false when either failed (the reason shown).
bool printText(int port, const std::string& text) {
    if (!ProcessMixedLine(text)) {
        DisplayLine(ParseErrText);
        return false;
    }
    if (!PrintBytes(port, ParamResult)) {
        DisplayLine(kPrintError);
        return false;
    }
    return true;
}

void responseCommand(int port, const std::string& sub) {
    if (sub == "CLEA") {
        clearResponseBox();
        portRecord(port).RecvText.clear();
    } else if (sub == "PRIN") {
        printText(port, responseText());
    }
}

// Prints the console's entries first to last, each selected while it prints. The entries are
// those the list held when the print began.
void printStatusList(int port) {
    StatusList* list = consoleOutputs().lstStatus;
    if (!list)
        return;
    list->SetListIndex(-1);
    const int count = list->ListCount();
    for (int i = 0; i < count && i < list->ListCount(); ++i) {
        list->SetListIndex(i);
        if (!ProcessMixedLine(list->List(i))) {
            DisplayLine(ParseErrText);
            return;
        }
        if (!PrintBytes(port, ParamResult)) {
            DisplayLine(kPrintError);
            list->SetListIndex(list->ListCount() - 1);
            return;
        }
    }
}

void statusCommand(int port, const std::string& sub) {
    if (sub == "CLEA") {
        if (StatusList* list = consoleOutputs().lstStatus)
            list->Clear();
        portRecord(port).RecvText.clear();
    } else if (sub == "VIEW") {
        DisplayLine(responseText());
        clearResponseBox();
        portRecord(port).RecvText.clear();
    } else if (sub == "PRIN") {
        printStatusList(port);
    } else {
        DisplayLine("Warning:  Unknown STAT Parameter");
    }
}

} // namespace

int32_t wholeNumberOrRaise(std::string_view text) {
    if (const auto value = wholeNumber32(text))
        return *value;
    // A number too large for 32 bits starts with a number that does not round into them.
    throw platform::RuntimeError(roundToInt32(leadingNumber(text)) ? platform::kTypeMismatch
                                                                  : platform::kOverflow);
}

int32_t leadingNumberOrRaise(std::string_view text) {
    if (const auto value = roundToInt32(leadingNumber(text)))
        return *value;
    throw platform::RuntimeError(platform::kOverflow);
}

bool PrintBytes(int port, const std::string& bytes) {
    const std::string copy = bytes; // the bytes may sit in ParamResult, which a yield can change
    return WriteReadOk(copy, 0, false, port);
}

void ProcessUtilityCommand(int port, const std::string& line, int fileNumber) {
    // Why the script stops when a command for the second port meets run-time error 9 because no
    // second port was chosen; the console shows the error as the system reports it.
    std::string unchosenSecondPort;
    try {
        const std::string keyword = line.substr(0, 4);
        const std::string sub = line.size() > 5 ? line.substr(5, 4) : std::string();
        PortWorkEntry& work = portWork(port);
        // TIME, SETU, RESP and STAT follow the second-port mode.
        const int target = work.SecondPortOn ? work.SecondPortIndex : port;
        const bool redirected = keyword == "TIME" || keyword == "SETU" || keyword == "RESP" || keyword == "STAT";
        const bool forSecondPort =
            (keyword == "COMM" && (sub == "SON" || sub == "SOFF")) || (work.SecondPortOn && redirected);
        if (forSecondPort && !isPortNumber(work.SecondPortIndex))
            unchosenSecondPort = keyword + " " + sub + ": no second port was chosen (COMM SEC chooses the TCP server line)";
        if (keyword == "TIME") {
            TimeCommand(target, sub, line);
        } else if (keyword == "COMM") {
            commCommand(port, sub);
        } else if (keyword == "RCVD") {
            if (sub == "INIT")
                portRecord(port).RecvCount = 0;
            else
                DisplayLine("Invalid RCVD parameter in script");
        } else if (keyword == "DLAY") {
            if (!SetDelay(port, sub))
                work.stop(delayRefusal(sub));
        } else if (keyword == "SETU") {
            setupCommand(port, target, sub, line);
        } else if (keyword == "LOOP") {
            loopCommand(port, sub, fileNumber);
        } else if (keyword == "RESP") {
            responseCommand(target, sub);
        } else if (keyword == "STAT") {
            statusCommand(target, sub);
        } else {
            DisplayLine("Warning:  Unknown line in Configuration File");
        }
    } catch (...) {
        const std::string error = trappedLine("ModUtility, ProcessUtilityCommand Error ", "  ", true);
        DisplayLine(error);
        if (isPortNumber(port)) {
            DisplayLine("Command Line Number is: " +
                        std::to_string(PortRecord[static_cast<size_t>(port)].LineNumber));
            const bool unchosen = !unchosenSecondPort.empty() &&
                                  platform::runtimeErrorNumber(std::current_exception()) == platform::kSubscriptOutOfRange;
            PortWork[static_cast<size_t>(port)].stop(unchosen ? unchosenSecondPort : error);
        }
    }
}
