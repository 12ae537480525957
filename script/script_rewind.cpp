/*
 * Jumps a script file back to a given line by rewinding it and re-reading lines, within an
 * optional bound on how many jumps remain.
 */
#include "script/script_rewind.h"

#include "platform/runtime_error.h"
#include "script/file_table.h"

namespace {

std::optional<int64_t> rewindsLeft;

} // namespace

void RewindScript(int fileNumber, int64_t lines) { RewindLines(fileTable(), fileNumber, lines); }

void RewindLines(FileTable& files, int fileNumber, int64_t lines) {
    // With a bound set, a jump made at zero raises Overflow before the file moves; a bound of 2
    // allows two jumps and refuses the third.
    if (rewindsLeft) {
        if (*rewindsLeft <= 0)
            throw platform::RuntimeError(platform::kOverflow);
        --*rewindsLeft;
    }
    files.rewind(fileNumber);
    for (int64_t i = 0; i < lines; ++i)
        files.readLine(fileNumber);
}

void LimitScriptRewinds(std::optional<int64_t> jumps) { rewindsLeft = jumps; }
