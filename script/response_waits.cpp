/*
 * Turns the expect, status, wait and port lines of a script into shared step outputs and per-port
 * state. Each entry point parses its line through GetParameter and the data converters, whose
 * result lands in the global ParamResult and is copied at once into WaitOutputBytes, while
 * ExpectedCount, WaitBlockCount and WaitReadMode describe the read that follows. SetPortString
 * fills ExpectedResponse, which SetResponseCheck uses to size the status reply and CheckStatus
 * compares the finished read with, once the mode set by the status line is "ON". Depending on the
 * command, bad input shows a line, stops the port, or is caught and shown.
 */
#include "script/response_waits.h"

#include "console_line/console_line_writer.h"
#include "platform/clock.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "portmgr/port_switching.h"
#include "portmgr/port_table.h"
#include "ports/port_interface.h"
#include "script/line_converters.h"
#include "script/number_text.h"
#include "script/parameter_splitter.h"
#include "script/port_stop.h"
#include "script/trapped_line.h"

PerPort<std::string> ExpectedResponse{};
PerPort<std::string> StatusMode{};

// Assigns empty tables, so every port's expectation and mode become empty strings.
void resetResponseWaits() {
    ExpectedResponse = {};
    StatusMode = {};
}

namespace {

constexpr const char* kClientWaitAddress = "SERVER";

// Turns a port number into a table index; portWork throws first for a bad number, and each
// caller's catch turns that into its own error.
size_t slot(int port) {
    portWork(port); // raises run-time error 9 for a number outside 1 to 6
    return static_cast<size_t>(port);
}

// The converted bytes of a hex or quoted-text parameter, or nothing when it does not convert.
bool convertData(const std::string& text) {
    const std::string copy = text; // the converter writes ParamResult while it reads its line
    // The converted bytes exist only in ParamResult, so callers copy them out before any later
    // parse overwrites it.
    return ProcessDataLine(copy);
}

// Counts from zero, with the time-out running from now.
void startReceiveClock(ScriptRecord& record) {
    record.RecvCount = 0;
    record.TimerStart = platform::clock().nowMs();
    record.FirstDataTick = record.LastDataTick = record.TimerStart;
    // For example, a start of 10000 ms with a 5000 ms time-out gives a deadline of 15000.
    record.RecvDeadline = record.TimerStart + record.RecvTimeoutMs;
}

// Waits for the preset count, in the preset blocks.
void expectPresetCount(const ScriptRecord& record) {
    ExpectedCount = record.ExpectCount;
    WaitBlockCount = record.WriteInCount;
    WaitReadMode = STOP_R_NUM;
}

void prepareImageWait(PortWorkEntry& work, ScriptRecord& record) {
    // Drops header bytes from an earlier image so that the next reply's first bytes build a fresh
    // header.
    work.ImageHeader.clear();
    record.HeaderPending = true;
    startReceiveClock(record);
    if (record.CaptureOn)
        record.FirstDataPending = true;
}

// RCVT: "(count) bytes".
void waitCounted(PortWorkEntry& work, ScriptRecord& record, const std::string& params) {
    const size_t open = params.find('(');
    const size_t close = params.find(')');
    const bool bracketed = open != std::string::npos && close != std::string::npos;
    // For example, "(12) 06 0D" has open 0 and close 3, so "12" is the count and " 06 0D" the
    // bytes; "()" fails the length test and shows the count error.
    if (bracketed && close >= open + 2) {
        const auto count = roundToInt32(leadingNumber(params.substr(open + 1, close - open - 1)));
        // A count that does not round into 32 bits throws, and ProcessWaitCmd catches it.
        if (!count)
            throw platform::RuntimeError(platform::kOverflow);
        ExpectedCount = WaitBlockCount = *count;
    } else {
        DisplayLine("Invalid input count");
    }
    std::string bytes = bracketed ? params.substr(close + 1) : params;
    StripLeadingSpaces(bytes);
    // Blank or missing bytes leave WaitOutputBytes as the caller set it.
    if (!bytes.empty() && bytes.find_first_not_of(' ') != std::string::npos) {
        if (convertData(bytes))
            WaitOutputBytes = ParamResult;
        else
            DisplayLine("Invalid Output String");
    }
    // The record keeps the count so that the receive side judges progress against this wait.
    record.ExpectCount = ExpectedCount;
    record.RecvCount = 0;
    WaitReadMode = STOP_R_NUM;
    record.FirstDataPending = true;
    // A count of 0 is a send with nothing to wait for.
    if (ExpectedCount != 0)
        work.ReadActive = true;
}

} // namespace

void SetPortString(int port, const std::string& line) {
    // A port that isPortNumber rejects is ignored silently, unlike the error that slot raises.
    if (isPortNumber(port))
        ExpectedResponse[static_cast<size_t>(port)] = line;
}

bool SetResponseCheck(int port, const std::string& line) {
    try {
        const size_t at = slot(port);
        // A missing mode field returns false without stopping the port.
        if (!GetParameter(1, ' ', false, line))
            return false;
        StatusMode[at] = platform::upperAscii(ParamResult);
        const bool known = StatusMode[at] == "ON" || StatusMode[at] == "OFF";
        if (!known || !GetParameter(2, ' ', true, line) || !convertData(ParamResult)) {
            stopPort(port, kInvalidWaitLine);
            return false;
        }
        WaitOutputBytes = ParamResult;
        // One expected byte per three characters of the shown form: "1D 49 00" (8 characters)
        // gives 8/3+1 = 3, and "06" gives 1.
        ExpectedCount = static_cast<int32_t>(ExpectedResponse[at].size() / 3 + 1);
        // The status reply is the response now being received: its counts replace those of the
        // last wait, which a receive time-out would otherwise still judge.
        ScriptRecord& record = portRecord(port);
        record.RecvText.clear();
        record.RecvCount = 0;
        record.ExpectCount = ExpectedCount;
        return true;
    } catch (...) {
        stopPort(port, kInvalidWaitLine);
        return false;
    }
}

void CheckStatus(int port) {
    try {
        const size_t at = slot(port);
        if (StatusMode[at] != "ON")
            return;
        // Copied because CheckComment trims its argument, so the record's text is left intact.
        std::string received = portRecord(port).RecvText;
        if (!CheckComment(false, received))
            return;
        if (received == ExpectedResponse[at])
            return;
        // No blank separates the prefix, so a reply shown as 06 gives "Status Error06".
        const std::string mismatch = "Status Error" + received;
        DisplayLine(mismatch);
        stopPort(port, mismatch);
    } catch (...) {
        stopPort(port, "Status Error");
    }
}

void ProcessWaitCmd(int port, const std::string& line) {
    try {
        PortWorkEntry& work = portWork(port);
        ScriptRecord& record = portRecord(port);
        // Keywords match case-sensitively on the first four characters; an unknown keyword changes
        // nothing.
        const std::string keyword = line.substr(0, 4);
        std::string params = line.size() > 4 ? line.substr(4) : std::string();
        if (!StripLeadingSpaces(params)) {
            DisplayLine("Invalid WAIT format");
            return;
        }
        if (keyword == "DSRT") {
            // DSRT sends and reads nothing, so waitLine falls through to watching for a DSR
            // change.
            ExpectedCount = 0;
        } else if (keyword == "RCVT") {
            waitCounted(work, record, params);
        } else if (keyword == "RCVC") {
            if (!convertData(params)) {
                DisplayLine("Invalid RCVC Parameter");
                return;
            }
            WaitOutputBytes = ParamResult;
            ExpectedCount = 1;
            record.ExpectCount = 1;
            record.RecvCount = 0;
            WaitReadMode = STOP_R_NUM;
            work.ReadActive = true;
        } else if (keyword == "RCVN") {
            startReceiveClock(record);
            record.FirstDataPending = true;
            if (!convertData(params)) {
                DisplayLine("Invalid RCVN Parameter");
                return;
            }
            WaitOutputBytes = ParamResult;
            expectPresetCount(record);
            work.ReadActive = true;
        } else if (keyword == "RCVI") {
            prepareImageWait(work, record);
            if (!convertData(params)) {
                DisplayLine("Invalid RCVI Parameter");
                return;
            }
            WaitOutputBytes = ParamResult;
            expectPresetCount(record);
            work.ReadActive = true;
        } else if (keyword == "SRVI") {
            prepareImageWait(work, record);
            // A second wait before the address was put back keeps the first saved address.
            if (!work.SavedTcpAddr)
                work.SavedTcpAddr = TcpAddr;
            // The port is switched to the client-wait address until RestoreTcpAddr puts the saved
            // one back.
            TcpAddr = kClientWaitAddress;
            work.PortStopFlag = false;
            expectPresetCount(record);
        } else if (keyword == "RCVX") {
            // RCVX sends nothing and only asks for the read to be armed, rather than starting it.
            WaitOutputBytes.clear();
            work.ImageHeader.clear();
            startReceiveClock(record);
            if (record.CaptureOn)
                record.FirstDataPending = true;
            expectPresetCount(record);
            work.ReadArmPending = true;
        }
    } catch (...) {
        // Catches a bad port number and the overflow from waitCounted, and shows them through
        // trappedLine.
        DisplayLine(trappedLine("Error Number ", "  "));
        DisplayLine("Wait Command Error");
    }
}

void ProcPortCmd(int port, const std::string& line) {
    try {
        // Only the first field is checked; any text after CLEAR is ignored.
        if (!GetParameter(1, ' ', false, line) || platform::upperAscii(ParamResult) != "CLEAR") {
            DisplayLine("Invalid PORT parameter");
            return;
        }
        // A link that does not come back stops the script on this line, for the port's reason.
        if (!ClearPortOK(port)) {
            DisplayLine("Error clearing Port:" + std::to_string(port));
            portWork(port).stop(PortErrText);
        }
    } catch (...) {
        DisplayLine(trappedLine("ModCommon, ProcPortCmd Error: ", "  "));
    }
}

// The port argument is unused; every port shares one clock.
int32_t ReturnTickCount(int /*port*/) {
    return platform::clock().tickCount();
}
