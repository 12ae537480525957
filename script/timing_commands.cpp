// TIME: receive timings and the speed-test ticket.
#include <cstdint>

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "platform/clock.h"
#include "platform/runtime_error.h"
#include "portmgr/port_collection.h"
#include "ports/port_interface.h"
#include "script/decimal_text.h"
#include "script/line_converters.h"
#include "script/parameter_splitter.h"
#include "script/utility_steps.h"

namespace {

int64_t now() { return platform::clock().nowMs(); }

// A difference of ticks as the signed 32-bit count the system keeps: run-time error 6 outside.
int32_t tickDifference(int64_t later, int64_t earlier) {
    const int64_t difference = later - earlier;
    if (difference < INT32_MIN || difference > INT32_MAX)
        throw platform::RuntimeError(platform::kOverflow);
    return static_cast<int32_t>(difference);
}

std::string seconds(int64_t later, int64_t earlier) {
    return decimalText(tickDifference(later, earlier) / 1000.0);
}

void showTiming(ScriptRecord& record) {
    record.TimedRecvOn = false;
    DisplayLine("Start to first char is: " + seconds(record.FirstDataTick, record.TimerStart) +
                " secs");
    DisplayLine("Start to last char is: " + seconds(record.LastDataTick, record.TimerStart) +
                " secs");
    DisplayLine("First to last char is: " + seconds(record.LastDataTick, record.FirstDataTick) +
                " secs");
}

void timeOut(int port, const std::string& line) {
    if (!GetParameter(3, ' ', false, line)) {
        DisplayLine("Invalid Parameter in TOUT Command");
        return;
    }
    portWork(port).TimedReadOn = true;
    portRecord(port).RecvTimeoutMs = int64_t{wholeNumberOrRaise(ParamResult)} * 100;
}

// Field n of the line (not to its end); when it cannot be taken, `failure` is shown and the
// test goes on with the empty text.
std::string speedField(int n, const std::string& line, const char* failure) {
    if (GetParameter(n, ' ', false, line))
        return ParamResult;
    DisplayLine(failure);
    return std::string();
}

// Prints what a converter left in ParamResult. False, with the reason shown, when the
// conversion or the write failed: the ticket ends there.
bool printConverted(int port, bool converted) {
    if (!converted) {
        DisplayLine(ParseErrText);
        return false;
    }
    if (!PrintBytes(port, ParamResult)) {
        DisplayLine("Print Error. Abort speed test.");
        return false;
    }
    return true;
}

bool printTextLine(int port, const std::string& text) {
    return printConverted(port, ProcessMixedLine(text));
}

// TIME SPEE n m: prints a ticket with the lines (or, in mode 3, millimetres) printed since
// TIME INIT, the time taken and the speed in millimetres per second.
void speedTest(int port, const std::string& line) {
    const int32_t elapsed = tickDifference(now(), portRecord(port).TimerStart);
    const std::string countText = speedField(3, line, "Invalid Parameter in Speed Command");
    const int32_t count = leadingNumberOrRaise(countText);
    const std::string mode = speedField(4, line, "Invalid Parameter in TIME Command");

    if (!printConverted(port, ProcessDataLine("0A 0A 0A 0A")) ||
        !printTextLine(port, "Speed Test"))
        return;
    std::string label;
    int32_t factor = 0; // hundredths of a micrometre per line
    if (mode == "1") {
        label = "3.37MM/Line";
        factor = 3370;
    } else if (mode == "2") {
        label = "3.75MM/Line";
        factor = 3750;
    }
    const bool millimetres = mode == "3";
    const std::string amount =
        millimetres ? "MM:    " + countText : "Lines: " + countText + " @ " + label;
    if (!printTextLine(port, amount) ||
        !printTextLine(port, "Time: " + signedDecimalText(elapsed / 1000.0) + " secs"))
        return;
    const int64_t product = int64_t{count} * (millimetres ? 1000 : factor);
    if (product < INT32_MIN || product > INT32_MAX)
        throw platform::RuntimeError(platform::kOverflow);
    if (elapsed == 0)
        throw platform::RuntimeError(platform::kDivisionByZero);
    const double speed = static_cast<double>(product) / elapsed;
    printTextLine(port, "Speed: " + signedDecimalText(speed).substr(1, 5) + " mm/sec");
}

} // namespace

void TimeCommand(int port, const std::string& sub, const std::string& line) {
    PortWorkEntry& work = portWork(port);
    ScriptRecord& record = portRecord(port);
    if (sub == "INIT") {
        const int64_t t = now();
        record.TimerStart = t;
        record.FirstDataTick = record.LastDataTick = t;
        record.RecvDeadline = t + record.RecvTimeoutMs;
        record.TimedRecvOn = true;
    } else if (sub == "STOP") {
        record.RecvDeadline = now();
        record.TimedRecvOn = false;
        if (work.TimedReadOn) {
            work.TimedReadOn = false;
            PortCollection.item(port)->StopRead(STOP_R);
        }
    } else if (sub == "TOUT") {
        timeOut(port, line);
    } else if (sub == "SHOW") {
        showTiming(record);
    } else if (sub == "SPEE") {
        speedTest(port, line);
    }
}
