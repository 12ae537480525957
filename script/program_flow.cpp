#include "console_line/console_line_writer.h"
#include "platform/dispatcher.h"
#include "script/program_statement.h"
#include "script/script_rewind.h"

namespace {

// WHILE levels 0 to 6 may be opened; a WHILE met at level 7 or above is refused.
constexpr int kWhileLevelLimit = 7;

bool conditionHolds(ProgStatement& statement) {
    const ProgValue left = statement.operand(2);
    const ProgValue right = statement.operand(4);
    return CondTrue(statement.port(), left, statement.field(3), right);
}

} // namespace

void runIf(ProgStatement& statement) {
    if (!conditionHolds(statement))
        portRecord(statement.port()).SkipMode = true;
}

void runElse(ProgStatement& statement) {
    ScriptRecord& record = portRecord(statement.port());
    record.SkipMode = !record.LineEndedSkip;
}

void runEndIf(ProgStatement& statement) { portRecord(statement.port()).SkipMode = false; }

void runWhile(ProgStatement& statement) {
    ScriptRecord& record = portRecord(statement.port());
    if (record.Level >= kWhileLevelLimit) {
        DisplayLine("Too many levels of nesting");
        return;
    }
    const auto level = static_cast<size_t>(record.Level);
    record.LevelStartLine.at(level) = record.LineNumber;
    record.LevelFileNum.at(level) = record.ScriptFileNum;
    const bool holds = conditionHolds(statement);
    record.LevelFlag.at(level) = !holds;
    record.SkipMode = !holds;
    ++record.Level;
}

void runEndWhile(ProgStatement& statement) {
    ScriptRecord& record = portRecord(statement.port());
    if (record.SkippedWhiles != 0) {
        // This ENDW closes a WHILE that was passed over while skipping: skipping goes on.
        --record.SkippedWhiles;
        record.SkipMode = true;
        return;
    }
    // Only a WHILE of this file can be gone back to.
    if (record.Level < 1 ||
        record.LevelFileNum.at(static_cast<size_t>(record.Level - 1)) != record.ScriptFileNum) {
        ProgErrText = "ENDW statement without valid WHILE";
        return;
    }
    --record.Level;
    const auto level = static_cast<size_t>(record.Level);
    if (record.LevelFlag.at(level))
        return;
    record.LineNumber = record.LevelStartLine.at(level) - 1;
    RewindScript(record.ScriptFileNum, record.LineNumber);
    platform::dispatcher().pump();
}
