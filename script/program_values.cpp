/*
 * Converts operand fields to values and keeps each port's variables for the statement runners.
 * ConvToNumOrString and SaveMyVal both empty ProgErrText on entry and report through it rather
 * than by throwing: anything raised inside them is trapped into a prefixed text. Reads and writes
 * differ on a port with no table. A read reports the variable as invalid, while a store raises the
 * subscript error that becomes the trapped text.
 */
#include <string>
#include <vector>

#include "platform/runtime_error.h"
#include "script/parameter_splitter.h"
#include "script/program_language.h"
#include "script/program_numbers.h"

std::string ProgErrText;

void resetProgramLanguage() {
    // Every port's table goes back to none, so a CLEAR is needed before any store.
    VarTable = {};
    ProgErrText.clear();
}

namespace {

ProgValue numberValue(int32_t number) { return ProgValue{std::to_string(number), number, false}; }

ProgValue textValue(std::string text) { return ProgValue{std::move(text), 0, true}; }

// The port's variables; error 9 (Subscript out of range) for a port outside 1 to 6 and for a
// port whose table was never made by a CLEAR.
std::vector<VarEntry>& variablesOf(int port) {
    if (!isPortNumber(port) || !VarTable[static_cast<size_t>(port)])
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
    return *VarTable[static_cast<size_t>(port)];
}

// The port's received text without its comment and trailing blanks; a text that opens with a
// quoted string is taken as it stands.
ProgValue receivedText(int port) {
    std::string text = portRecord(port).RecvText;
    if (!CheckComment(false, text)) {
        ProgErrText = "Invalid RESP";
        return numberValue(0);
    }
    return textValue(std::move(text));
}

ProgValue variableValue(int port, const std::string& name) {
    if (!isPortNumber(port))
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
    if (const auto& table = VarTable[static_cast<size_t>(port)]) {
        for (const VarEntry& entry : *table)
            if (entry.Name == name)
                return ProgValue{entry.Text, entry.Num, entry.IsText};
    }
    ProgErrText = "Invalid Variable " + name;
    return numberValue(0);
}

} // namespace

ProgValue ConvToNumOrString(int port, const std::string& operand) {
    ProgErrText.clear();
    try {
        if (operand.empty())
            return textValue("");
        // =&H1F gives 31 and =12.5 gives 12; with a quote mark the operand is text, so for ="ABC"
        // after is 2 and 3 characters are taken.
        if (operand.front() == '=') {
            const size_t quote = operand.find('"');
            if (quote == std::string::npos)
                return numberValue(literalNumber(std::string_view(operand).substr(1)));
            // ="ABC" gives ABC: what follows the quote mark, less the operand's last character.
            const size_t after = quote + 1;
            return textValue(after < operand.size() ? operand.substr(after, operand.size() - 1 - after)
                                                    : std::string());
        }
        // Checked before the variable lookup, so a variable named STAT or RESP can be stored but
        // never read back.
        if (operand == "STAT" || operand == "RESP")
            return receivedText(port);
        if (operand.front() == '"')
            return textValue(operand);
        return variableValue(port, operand);
    } catch (...) {
        ProgErrText = platform::trappedErrorText("modProg, ConvToNumOrString Error: ");
        return numberValue(0);
    }
}

void SaveMyVal(int port, const ProgValue& value, const std::string& name) {
    ProgErrText.clear();
    try {
        std::vector<VarEntry>& variables = variablesOf(port);
        // An existing name is overwritten in place, so SaveMyVal never adds a name twice and the
        // table keeps the order in which names were first made.
        for (VarEntry& entry : variables) {
            if (entry.Name == name) {
                entry.IsText = value.IsText;
                entry.Num = value.Num;
                entry.Text = value.Text;
                return;
            }
        }
        variables.push_back(VarEntry{name, value.Text, value.Num, value.IsText});
    } catch (...) {
        ProgErrText = platform::trappedErrorText("modProg, SaveMyVal Error: ");
    }
}

// The type of the left value alone decides: a left text "10" against a right number 9 compares
// "10" with "9" and is smaller, while two numbers compare by value.
bool CondTrue(int, const ProgValue& left, const std::string& op, const ProgValue& right) {
    // std::string compares its characters as unsigned codes.
    const int order = left.IsText ? left.Text.compare(right.Text)
                                  : (left.Num < right.Num ? -1 : left.Num > right.Num ? 1 : 0);
    if (op == ">")
        return order > 0;
    if (op == "<")
        return order < 0;
    if (op == "=")
        return order == 0;
    if (op == "<>")
        return order != 0;
    if (op == ">=")
        return order >= 0;
    if (op == "<=")
        return order <= 0;
    return false;
}
