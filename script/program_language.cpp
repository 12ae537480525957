/*
 * Runs one statement of the script program language. ProcessProgLine cuts the line into its first
 * five blank-separated fields, looks the upper-cased keyword up in a fixed table and hands a
 * ProgStatement to the matching runner. Runners read operands through ProgStatement::operand,
 * which keeps the first conversion error in ProgErrText, and store results with SaveMyVal only
 * while that text is empty. Any exception thrown below, such as an overflow from the checked
 * arithmetic, ends at the catch in ProcessProgLine and becomes ProgErrText.
 */
#include "script/program_language.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "console_line/console_line_writer.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "script/parameter_splitter.h"
#include "script/program_numbers.h"
#include "script/program_statement.h"
#include "script/script_support.h"

namespace {

using Arithmetic = int32_t (*)(int32_t, int32_t);

ProgValue numberResult(int32_t number) { return ProgValue{std::to_string(number), number, false}; }

bool isReceivedText(const std::string& field) { return field == "STAT" || field == "RESP"; }

void runSet(ProgStatement& statement) {
    const ProgValue value = statement.operand(3);
    if (ProgErrText.empty())
        SaveMyVal(statement.port(), value, statement.field(2));
}

// Both operands are converted before either is checked, so an error in either one skips the store;
// field 4 names the target. Example: ADD =7 =5 X - stores 12 in X.
void runArithmetic(ProgStatement& statement, Arithmetic operation) {
    const ProgValue left = statement.operand(2);
    const ProgValue right = statement.operand(3);
    if (ProgErrText.empty())
        SaveMyVal(statement.port(), numberResult(operation(left.Num, right.Num)), statement.field(4));
}

// The part of a received text that a mask pattern keeps: a pattern such as ="*AB" (a "*" third)
// keeps as many characters from the right as the pattern has beyond four, one ending in "*"
// as many from the left; any other pattern keeps the whole text.
std::string maskedText(const std::string& received, const std::string& pattern) {
    // For the pattern ="*AB" (6 characters) fromRight holds and keep is 2, so "12345" gives "45";
    // a pattern of fewer than four characters that reaches the check raises the
    // invalid-procedure-call error.
    const bool fromRight = pattern.size() >= 3 && pattern[2] == '*';
    if (!fromRight && (pattern.empty() || pattern.back() != '*'))
        return received;
    if (pattern.size() < 4)
        throw platform::RuntimeError(platform::kInvalidProcedureCall);
    const size_t keep = std::min(pattern.size() - 4, received.size());
    return fromRight ? received.substr(received.size() - keep) : received.substr(0, keep);
}

void runMask(ProgStatement& statement) {
    const ProgValue left = statement.operand(2);
    const ProgValue right = statement.operand(3);
    if (!ProgErrText.empty())
        return;
    ProgValue result;
    result.IsText = left.IsText;
    // Num is always the bitwise AND of both operands' numbers. Text is the masked received text
    // when either operand field is STAT or RESP, else the AND of both Texts read as numbers, which
    // raises a type mismatch when either Text is no number.
    result.Num = left.Num & right.Num;
    if (isReceivedText(statement.field(2)))
        result.Text = maskedText(left.Text, statement.field(3));
    else if (isReceivedText(statement.field(3)))
        result.Text = maskedText(right.Text, statement.field(2));
    else
        result.Text = std::to_string(textAsNumber(left.Text) & textAsNumber(right.Text));
    SaveMyVal(statement.port(), result, statement.field(4));
}

void runClear(ProgStatement& statement) {
    if (!isPortNumber(statement.port()))
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
    // emplace() replaces any existing table with an empty one, so CLEAR both makes a port's table
    // and forgets its variables.
    VarTable[static_cast<size_t>(statement.port())].emplace();
}

// Fields 2 to 5 joined without separators: a text as it is, a number as the last three
// characters of its decimal form.
std::string joinedOutput(ProgStatement& statement) {
    std::string output;
    for (int n = 2; n <= 5; ++n) {
        const ProgValue value = statement.operand(n);
        if (value.IsText) {
            output += value.Text;
        } else {
            const std::string digits = std::to_string(value.Num);
            // A number keeps only its last three characters: 1234 gives "234", while -5 stays
            // "-5".
            output += digits.size() > 3 ? digits.substr(digits.size() - 3) : digits;
        }
    }
    return output;
}

void runShow(ProgStatement& statement) { DisplayLine(joinedOutput(statement)); }

void runPrint(ProgStatement& statement) {
    if (!WriteReadOk(joinedOutput(statement), 0, false, statement.port())) {
        DisplayLine("Print Error during variable processing");
        statement.fail();
    }
}

using Runner = void (*)(ProgStatement&);

const std::map<std::string, Runner>& statements() {
    static const std::map<std::string, Runner> table = {
        {"SET", runSet},
        {"ADD", [](ProgStatement& s) { runArithmetic(s, checkedAdd); }},
        {"SUB", [](ProgStatement& s) { runArithmetic(s, checkedSubtract); }},
        {"MUL", [](ProgStatement& s) { runArithmetic(s, checkedMultiply); }},
        {"DIV", [](ProgStatement& s) { runArithmetic(s, roundedDivide); }},
        {"MASK", runMask},
        {"IF", runIf},
        {"ELSE", runElse},
        {"ENDF", runEndIf},
        {"WHILE", runWhile},
        {"ENDW", runEndWhile},
        {"CLEAR", runClear},
        {"SHOW", runShow},
        {"PRINT", runPrint},
    };
    return table;
}

} // namespace

bool ProcessProgLine(int port, const std::string& line) {
    ProgErrText.clear();
    try {
        portRecord(port);
        std::array<std::string, 5> fields;
        for (size_t n = 0; n < fields.size(); ++n) {
            // A missing field leaves ParamResult empty, so a line with fewer than five fields is
            // refused here.
            if (!GetParameter(static_cast<int>(n + 1), ' ', false, line) || ParamResult.empty()) {
                DisplayLine("Invalid entry in the print configuration definition file");
                return false;
            }
            fields[n] = ParamResult;
        }
        // Keywords match in any case; operand fields, and with them variable names, are passed on
        // unchanged.
        const auto found = statements().find(platform::upperAscii(fields[0]));
        if (found == statements().end()) {
            ProgErrText = "unknown PROG Command";
            return false;
        }
        ProgStatement statement(port, fields);
        found->second(statement);
        return !statement.failed() && ProgErrText.empty();
    } catch (...) {
        ProgErrText = platform::trappedErrorText("modProg, ProcessProgLine Error: ");
        return false;
    }
}
