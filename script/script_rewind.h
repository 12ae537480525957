#pragma once
#include <cstdint>
#include <optional>

class FileTable;

// Sets a script file that is open for reading lines back to its start and reads and drops
// `lines` lines, so that the next line read is line `lines` + 1: the jump back of LOOP and
// WHILE. Raises run-time error 62 when the file has fewer lines, 52 for a file that is not open.
void RewindScript(int fileNumber, int64_t lines);

// The same jump back in a file of `files`, for a reader that keeps its own table of open files
// (the download tool's command files); the bound below counts these jumps too.
void RewindLines(FileTable& files, int fileNumber, int64_t lines);

// Bounds the jumps back from now on: once `jumps` more have been made, every further one raises
// run-time error 6 (Overflow), so that the loops of a script end where they would otherwise
// repeat. Nothing bounds them until this is called; a harness that runs arbitrary scripts calls
// it to bound the work of one script (nested loops of thousands of passes need no port work and
// so never yield). Nothing is the program's own setting: no bound.
void LimitScriptRewinds(std::optional<int64_t> jumps);
