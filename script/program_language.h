#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine_state/port_state.h"

// The small program language of script lines: per-port variables, 32-bit arithmetic,
// conditions, IF/ELSE/ENDF, WHILE/ENDW loops and output lines. Main thread only.
//
// A statement is the first five blank-separated fields of a line (a quoted text is one field);
// unused fields are placeholders such as "-". Operands:
//   =12, =&H1F       a number (the leading number of the text, rounded; no number gives 0)
//   ="text"          a text, without its quote marks
//   "text"           a text, quote marks included
//   STAT, RESP       the port's received text, comment and trailing blanks cut off
//   anything else    the port's variable of that name (exact case)
//
// Skip mode is shared with the interpreter: a false IF or WHILE sets SkipMode of the port's
// record, the interpreter passes over lines until one that contains "ENDF", "ELSE" or "ENDW",
// clears SkipMode and hands that line over as a statement. It counts the WHILE lines it passes
// over in SkippedWhiles, so that the ENDW of such a loop goes on skipping.

// The value of an operand; IsText tells which field counts. An operand that is a number carries
// its decimal form in Text too (so a mask or a comparison with a text on its left can read it),
// and one that is a text carries 0 in Num. A variable gives back both fields as they were stored.
struct ProgValue {
    std::string Text;
    int32_t Num = 0;
    bool IsText = false;
};

// One variable of a port.
struct VarEntry {
    std::string Name;
    std::string Text;
    int32_t Num = 0;
    bool IsText = false;
};

// The variables of each port 1 to 6, in the order they were made. A port has no table at all
// (not even an empty one) until its first CLEAR; storing into a port without one is an error.
// The number of variables is limited by memory only.
inline PerPort<std::optional<std::vector<VarEntry>>> VarTable{};

// The error text of the last statement; empty when it succeeded.
extern std::string ProgErrText;

// Forgets every port's variables and the last error text.
void resetProgramLanguage();

// Runs one statement line for `port`. True when the statement ran and ProgErrText is empty;
// false otherwise (a line with fewer than five fields shows its own console line and leaves
// ProgErrText empty). A false IF or WHILE turns SkipMode on.
//
// ELSE needs to know how its line was reached: the interpreter sets LineEndedSkip of the port's
// record for every line it reads, true exactly when SkipMode was on before the line and this
// line turned it off. ELSE then leaves skip mode off (the ELSE part of a false IF runs), or,
// reached while not skipping, turns it on (the ELSE part of a true IF is passed over).
//
// ENDW of a loop whose condition held goes back to its WHILE: LineNumber is set to the line
// before the WHILE line, the script file ScriptFileNum is read again from its start up to there,
// and the window system is given one turn; the interpreter's next line is the WHILE line.
bool ProcessProgLine(int port, const std::string& line);

// The value of one operand field. On failure ProgErrText holds the reason (it is emptied first)
// and the value is the number 0.
ProgValue ConvToNumOrString(int port, const std::string& operand);

// Stores `value` in the port's variable `name`, making the variable when it is new.
// ProgErrText is emptied first and holds the reason of a failure.
void SaveMyVal(int port, const ProgValue& value, const std::string& name);

// `left` `op` `right` for the operators ">", "<", "=", "<>", ">=", "<=": texts compared by
// character code when `left` is a text, else the numbers. Any other operator is false.
bool CondTrue(int port, const ProgValue& left, const std::string& op, const ProgValue& right);
