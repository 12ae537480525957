/*
 * Each definition line is split into five fields and its command is run against the normalised
 * image held by the object. A result goes either into the variable list or to OutputConfigLine,
 * which shows, saves and prints it. runCommand tries the arithmetic table first, then the
 * condition table, then the fixed command names. Operands go through ConvToNum and multi-byte
 * numbers through GetNumber. ConvToNum, GetNumber, GetHexString, OutputOrSave, OutputConfigLine
 * and ProcessConfigEntry each catch their own errors and report them through errorLine. Variables
 * live as long as the object, so they carry from line to line until CLEAR.
 */
#include "console/readout/definition_language.h"

#include <array>
#include <map>
#include <utility>

#include "console/readout/config_list_writer.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "script/file_table.h"
#include "script/line_converters.h"
#include "script/parameter_splitter.h"
#include "script/program_numbers.h"
#include "script/script_support.h"
#include "script/trapped_line.h"

namespace {

constexpr size_t kLabelWidth = 27;
// Every definition line must carry all five fields, even when its command ignores some of them.
constexpr int kFields = 5;

using Arithmetic = int32_t (*)(int32_t, int32_t);
using Condition = bool (*)(int32_t, int32_t);

// Any error these functions raise is not caught in runCommand but in ProcessConfigEntry, so that
// line gives no output. MASK is a bitwise AND: for example, 0xB6 masked with =15 gives 6.
const std::map<std::string, Arithmetic>& arithmeticCommands() {
    static const std::map<std::string, Arithmetic> commands = {
        {"MUL", checkedMultiply},
        {"ADD", checkedAdd},
        {"SUB", checkedSubtract},
        {"DIV", roundedDivide},
        {"MASK", [](int32_t a, int32_t b) { return a & b; }},
    };
    return commands;
}

// A true condition outputs the line's text field under its label; the value passed is 0, so an
// empty text prints "0". Example: COND=,Mode,5,=1,Online prints "Online" only when image byte 5 is
// 1.
const std::map<std::string, Condition>& conditionCommands() {
    static const std::map<std::string, Condition> commands = {
        {"COND=", [](int32_t a, int32_t b) { return a == b; }},
        {"COND<>", [](int32_t a, int32_t b) { return a != b; }},
        {"COND<", [](int32_t a, int32_t b) { return a < b; }},
        {"COND>", [](int32_t a, int32_t b) { return a > b; }},
    };
    return commands;
}

// The procedure name goes into the message prefix; trappedLine supplies the rest of the message.
std::string errorLine(const char* procedure) {
    return trappedLine(std::string("frmConfigIn, ") + procedure + " Error: ", " ");
}

// The start of an output line: two blanks and the label in exactly 27 characters.
std::string labelColumn(const std::string& label) {
    std::string column = label.substr(0, kLabelWidth);
    column.resize(kLabelWidth, ' ');
    // Example: the label "Baud" becomes two blanks, "Baud" and 23 blanks, so every value starts in
    // column 30.
    return "  " + column;
}

// The `count` bytes of the image from `offset` on; nothing for a count of 0 or less. Run-time
// error 9 when any of them lies outside the image.
std::string imageBytes(const std::string& image, int64_t offset, int64_t count) {
    // A zero count returns early without a bounds check, so a zero-length TEXT never fails, even
    // at an offset outside the image.
    if (count <= 0)
        return {};
    // The sum is taken in 64 bits, so two 32-bit values cannot overflow before the check. Example:
    // for a 256-byte image, offset 250 with count 8 gives end 258, which raises error 9.
    const int64_t end = offset + count;
    if (offset < 0 || end > static_cast<int64_t>(image.size()))
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
    return image.substr(static_cast<size_t>(offset), static_cast<size_t>(count));
}

// Each byte becomes two uppercase digits and a blank, so the text ends in a blank; bytes 0x1F and
// 0xA0 give "1F A0 ".
std::string hexText(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += digits[b >> 4];
        text += digits[b & 0x0F];
        text += ' ';
    }
    return text;
}

} // namespace

ConfigDefinitions::ConfigDefinitions(std::function<ConfigReadOutWindow&()> window, int port,
                                     int saveFileNum, std::string image)
    : window_(std::move(window)), port_(port), saveFileNum_(saveFileNum),
      image_(std::move(image)) {}

void ConfigDefinitions::show(const std::string& text) { DisplayConfigLine(window_(), text); }

// All five fields are read before anything runs, so a short line only shows the "Invalid entry"
// message. Only the command field is upper-cased, so command names match in any case while labels
// and operands stay as written. Errors that no helper catches, such as an out-of-range TEXT, end
// up here.
void ConfigDefinitions::ProcessConfigEntry(const std::string& line) {
    try {
        std::array<std::string, kFields> field;
        for (int n = 1; n <= kFields; ++n) {
            if (!GetParameter(n, ',', false, line)) {
                show("Invalid entry in the print configuration definition file");
                return;
            }
            // GetParameter leaves field n in the shared ParamResult, so it has to be copied before
            // the next field is read.
            field[static_cast<size_t>(n - 1)] = ParamResult;
        }
        runCommand(platform::upperAscii(field[0]), field[1], field[2], field[3], field[4]);
    } catch (...) {
        show(errorLine("ProcessConfigEntry"));
    }
}

void ConfigDefinitions::runCommand(const std::string& command, const std::string& label,
                                   const std::string& operand1, const std::string& operand2,
                                   const std::string& text) {
    if (const auto arithmetic = arithmeticCommands().find(command);
        arithmetic != arithmeticCommands().end()) {
        const int32_t a = ConvToNum(operand1);
        const int32_t b = ConvToNum(operand2);
        OutputOrSave(label, "", arithmetic->second(a, b));
    } else if (const auto condition = conditionCommands().find(command);
               condition != conditionCommands().end()) {
        const int32_t a = ConvToNum(operand1);
        const int32_t b = ConvToNum(operand2);
        if (condition->second(a, b))
            OutputOrSave(label, text, 0);
    } else if (command == "TEXT") {
        // The count is written like an operand ("=8"); its first character is passed over.
        const int32_t start = literalNumber(operand1);
        const int32_t count = literalNumber(operand2.size() > 1 ? operand2.substr(1) : "");
        // The raw image bytes are copied as characters, with no conversion.
        OutputConfigLine(labelColumn(label) + imageBytes(image_, start, count));
    } else if (command == "NUMB") {
        const int32_t offset = literalNumber(operand1);
        // The count goes through ConvToNum, so "=2" reads two bytes. Example: bytes 0x10 and 0x27
        // give 0x2710, which is 10000.
        OutputOrSave(label, "", GetNumber(offset, ConvToNum(operand2)));
    } else if (command == "HEX") {
        const int32_t offset = literalNumber(operand1);
        OutputConfigLine(labelColumn(label) + GetHexString(offset, ConvToNum(operand2)));
    } else if (command == "VALUE") {
        // VALUE always writes an output line, even under a "[" label, because it bypasses
        // OutputOrSave.
        OutputConfigLine(labelColumn(label) + std::to_string(ConvToNum(operand1)));
    } else if (command == "FORMAT") {
        // For FORMAT, the label field holds the data to send, and nothing is sent unless Print is
        // ticked.
        if (window_().PrintTicked())
            sendFormat(label);
    } else if (command == "MSG") {
        // MSG prints the label as it stands, without the label column's indent or padding.
        OutputConfigLine(label);
    } else if (command == "CLEAR") {
        ConfigVars.clear();
    } else if (command != "NOP") {
        show("unknown Command in print configuration file");
    }
}

void ConfigDefinitions::sendFormat(const std::string& data) {
    // When ProcessDataLine fails, ParseErrText is shown and nothing is sent.
    if (!ProcessDataLine(data)) {
        show(ParseErrText);
        return;
    }
    const std::string bytes = ParamResult;
    if (!WriteReadOk(bytes, 0, false, port_))
        show("Error sending format to printer");
}

int32_t ConfigDefinitions::ConvToNum(const std::string& operand) {
    try {
        // A variable name must match exactly, bracket and case included; a variable that was never
        // set reads 0 with no message.
        if (operand.starts_with('[')) {
            for (const ConfigVar& var : ConfigVars)
                if (var.Name == operand)
                    return var.Value;
            return 0;
        }
        if (operand.starts_with('='))
            return literalNumber(std::string_view(operand).substr(1));
        // A plain operand reads one image byte (0 to 255). An offset outside the image shows an
        // error and counts as 0.
        return static_cast<unsigned char>(imageBytes(image_, literalNumber(operand), 1).front());
    } catch (...) {
        show(errorLine("ConvToNum"));
        return 0;
    }
}

// The bytes are little-endian: byte k is weighted 256 to the power k. A count of 0 or less returns
// 0. A count above four is accepted as long as the extra bytes are zero.
int32_t ConfigDefinitions::GetNumber(int32_t offset, int32_t count) {
    try {
        int64_t value = 0;
        for (int32_t k = 0; k < count; ++k) {
            const auto b =
                static_cast<unsigned char>(imageBytes(image_, int64_t{offset} + k, 1).front());
            if (b == 0)
                continue;
            // From the fifth byte on, any set bit is beyond the 32-bit range.
            if (k >= 4)
                throw platform::RuntimeError(platform::kOverflow);
            value += int64_t{b} << (8 * k);
            // Example: the bytes 00 00 00 80 sum to 2147483648, which exceeds INT32_MAX and raises
            // an overflow.
            if (value > INT32_MAX)
                throw platform::RuntimeError(platform::kOverflow);
        }
        return static_cast<int32_t>(value);
    } catch (...) {
        show(errorLine("GetNumber"));
        return 0;
    }
}

std::string ConfigDefinitions::GetHexString(int32_t offset, int32_t count) {
    try {
        return hexText(imageBytes(image_, offset, count));
    } catch (...) {
        show(errorLine("GetHexString"));
        return {};
    }
}

void ConfigDefinitions::OutputOrSave(const std::string& label, const std::string& text,
                                     int32_t value) {
    try {
        if (label.starts_with('[')) {
            // A non-empty text is read as an operand, so a true condition can copy another
            // variable or image byte into this one.
            const int32_t stored = text.empty() ? value : ConvToNum(text);
            // The first assignment appends the variable, and later ones overwrite it in place.
            for (ConfigVar& var : ConfigVars) {
                if (var.Name == label) {
                    var.Value = stored;
                    return;
                }
            }
            ConfigVars.push_back({label, stored});
            return;
        }
        OutputConfigLine(labelColumn(label) + (text.empty() ? std::to_string(value) : text));
    } catch (...) {
        show(errorLine("OutputOrSave"));
    }
}

void ConfigDefinitions::OutputConfigLine(const std::string& line) {
    try {
        show(line);
        // Lines are saved only into the file the read-out opened at its start; ticking Save
        // later has no file to write to.
        if (saveFileNum_ != 0 && window_().SaveTicked())
            fileTable().write(saveFileNum_, line + "\r\n");
        // The tick boxes are read again for every line. The save file gets CRLF line ends and the
        // printer only LF. A print failure is shown, but the listing goes on.
        if (window_().PrintTicked() && !WriteReadOk(line + "\n", 0, false, port_))
            show("Error printing configuration line");
    } catch (...) {
        show(errorLine("OutputConfigLine"));
    }
}
