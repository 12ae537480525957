/*
 * Carries out the KW page's printer buttons and its start-up check on the port selected in the
 * console. Sends are prepared with the console's setters and then started with AccessToSendCmd.
 * The firmware-version read-out takes its line count from NUMDISP and handles each D0 line in
 * turn: it splits the line, converts and writes the command, waits for the reply, then cuts a part
 * of the console's response text. Each public function runs inside a try that turns any thrown
 * error into one line on `show`, using a prefix of its own.
 */
#include "console/kw_printer_actions.h"

#include <array>
#include <cstdint>

#include "console/kw_printer_file.h"
#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "portmgr/port_line.h"
#include "portmgr/port_switching.h"
#include "portmgr/port_table.h"
#include "script/line_converters.h"
#include "script/parameter_splitter.h"
#include "script/script_support.h"

namespace {

// The six fields are unpacked by name in showVersionLine, so this count must match that structured
// binding.
constexpr int kVersionFields = 6; // label, command, type, count, start, length
// A byte below 32 or above 127 shows in the response text as " (" hex hex ") ".
constexpr int64_t kMarkerLength = 5;
// In hex display a byte shows as two hex digits and a blank.
constexpr int64_t kHexByteLength = 3;

// Shown line by line, in this order, when the selected port's line is not on at start-up.
const std::array<const char*, 9> kPortTroubleLines = {
    "UNABLE TO OPEN PORT.",
    "PLEASE RESOLVE THE PORT ISSUE,",
    "DETERMINE IF PRINTER IS SET FOR",
    "NATIVE USB OR PRINTER CLASS USB",
    "FROM PRINTER DIGNOSTIC PRINT OUT.",
    "USE BUTTONS IN USB PROGRAM CONTROL",
    "FRAME TO SET PROGRAM TO THE USB",
    "TYPE ON DIGNOSTIC PRINT OUT,",
    "THEN RESTART THIS UTILITY.",
};

// `length` characters of `text` from character `start` (from 1); fewer at the end of the text.
// A start below 1 or a negative length is run-time error 5.
std::string mid(const std::string& text, int64_t start, int64_t length) {
    // Start must be at least 1; a start past the last character gives "" rather than an error.
    if (start < 1 || length < 0)
        throw platform::RuntimeError(platform::kInvalidProcedureCall);
    if (start > static_cast<int64_t>(text.size()))
        return {};
    // substr trims a length that runs past the end: mid("ABCDEF", 3, 10) gives "CDEF".
    return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

// Reads, sends and shows firmware-version line `i`; false when the read-out stops here.
bool showVersionLine(KwConsole& console, int port, int i, const PageLine& show) {
    const std::optional<std::string> line =
        ReadKwKey(kKwPrinterSection, "D0" + std::to_string(i % 10));
    if (!line) {
        show(kInvalidPrinterLine);
        return false;
    }
    // All six fields must be present and non-empty; the first empty one ends the read-out with the
    // invalid-line message.
    std::array<std::string, kVersionFields> field;
    for (int k = 0; k < kVersionFields; ++k) {
        field[static_cast<size_t>(k)] = CommaField(k + 1, *line);
        if (field[static_cast<size_t>(k)].empty()) {
            show(kInvalidPrinterLine);
            return false;
        }
    }
    const auto& [label, command, type, countText, startText, lengthText] = field;
    // Any type that does not begin with ASC, in any case, selects hex: "ascii" is text, "HEX" is
    // hex.
    const bool hex = platform::upperAscii(type.substr(0, 3)) != "ASC";
    // A count outside the 32-bit range throws Overflow here, and DisplayKwFirmwareVersion's trap
    // catches it.
    const int32_t count = NumericValue32(countText);
    // A reply of a negative number of bytes cannot be waited for.
    if (count < 0) {
        show(kInvalidPrinterLine);
        return false;
    }
    // The converted command is read from ParamResult in the next step, and CommaField also writes
    // ParamResult. Every field is therefore split before this call, and nothing may run between
    // the conversion and the write.
    if (!ProcessDataLine(command)) {
        show(ParseErrText);
        return false;
    }
    // A failed write or wait ends the read-out, and no line is shown here.
    if (!WriteReadOk(ParamResult, count, hex, port))
        return false;
    const std::string response = console.ResponseText();
    const int64_t start = NumericValue32(startText);
    const int64_t length = NumericValue32(lengthText);
    std::string part;
    // In hex, length counts bytes at three characters each: start 1 and length 4 take 12
    // characters.
    if (hex)
        part = mid(response, start, kHexByteLength * length);
    else if (response.compare(0, 2, " (") == 0)
        part = mid(response, start + kMarkerLength, length);
    else
        part = mid(response, start, length);
    show(label + "  " + part);
    return true;
}

} // namespace

// The FLASH file takes precedence; BOOT is read only when FLASH is missing, empty or begins with
// "NONE".
void SendKwFirmware(KwConsole& console, const PageLine& show) {
    try {
        std::optional<std::string> file = ReadKwFileKey(kKwPrinterSection, "FLASH");
        if (!file)
            file = ReadKwFileKey(kKwPrinterSection, "BOOT");
        if (!file) {
            show("No Firmware to Download");
            return;
        }
        console.SetCommandsLeft(KwConsole::kCommandsHidden);
        // The console is handed the full path in the program folder, not the bare name from the
        // ini.
        console.SetFileText(ProgramFolderFile(*file));
        console.AccessToSendCmd();
    } catch (...) {
        show(platform::trappedErrorText("frmKW, cmdKWDload Error:  "));
    }
}

void SendKwConfigCommand(KwConsole& console, const std::vector<CommandRecord>& commands,
                         int index, const PageLine& show) {
    try {
        // An index of -1 (no list row selected) or past the table becomes a subscript error, shown
        // through the trap.
        if (index < 0 || static_cast<size_t>(index) >= commands.size())
            throw platform::RuntimeError(platform::kSubscriptOutOfRange);
        const CommandRecord& entry = commands[static_cast<size_t>(index)];
        console.SetCommandText(entry.Command);
        console.SetInCountText(entry.InCount);
        console.SetCommandsLeft(KwConsole::kCommandsOffWindow);
        console.AccessToSendCmd();
    } catch (...) {
        show(platform::trappedErrorText("frmKW, cmdConfiguration Error: "));
    }
}

void DisplayKwFirmwareVersion(KwConsole& console, const PageLine& show) {
    try {
        const int port = console.SelectedPort();
        console.SetCommandsLeft(KwConsole::kCommandsOffWindow);
        const std::optional<std::string> count = ReadKwKey(kKwPrinterSection, "NUMDISP");
        if (!count) {
            show(kInvalidPrinterLine);
            return;
        }
        // Only the first comma field of NUMDISP counts. When it is empty, the message goes to the
        // console's DisplayLine rather than to the page.
        const std::string first = CommaField(1, *count);
        if (first.empty()) {
            DisplayLine("Invalid Line in configuration file");
            return;
        }
        const int16_t lines = NumericValue16(first);
        // A count of zero or less shows no lines, and the loop stops at the first line that fails.
        for (int i = 1; i <= lines; ++i)
            if (!showVersionLine(console, port, i, show))
                return;
        // Reached only when every line was shown, so an early stop leaves RecvHexMode as the last
        // line set it.
        portWork(port).RecvHexMode = false;
    } catch (...) {
        show(platform::trappedErrorText("frmKW, cmdKWFirmwareVersion Error: "));
    }
}

void ResetKwPrinter(KwConsole& console, const PageLine& show) {
    try {
        const int port = console.SelectedPort();
        // A port that is not ready gets PortErrText and no reset.
        if (!PortReady(port)) {
            show(PortErrText);
            return;
        }
        // The stop flag is cleared before the reset, and the dispatcher is woken afterwards so the
        // queued work gets served.
        portWork(port).PortStopFlag = false;
        ResetPrinter(port);
        platform::dispatcher().wake();
    } catch (...) {
        show(platform::trappedErrorText("frmKW, cmdKWReset Error: "));
    }
}

bool KwPortStartCheck(KwConsole& console, const std::string& commandLine, const PageLine& show) {
    try {
        // Only the selected port's line is checked; the trouble lines then ask the user to restart
        // the utility.
        if (!lineIsOn(PortCfg(console.SelectedPort()))) {
            for (const char* line : kPortTroubleLines)
                show(line);
            return false;
        }
        // An empty command line sends nothing, but the check still answers true.
        if (!commandLine.empty()) {
            console.SetCommandsLeft(KwConsole::kCommandsHidden);
            console.SetFileText(commandLine);
            console.AccessToSendCmd();
        }
    } catch (...) {
        show(platform::trappedErrorText("frmKW, cmdKWDload Error:  "));
    }
    // Also reached after a trapped error, so a failure while sending leaves the buttons enabled.
    return true;
}
