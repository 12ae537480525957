#pragma once
#include <cstdint>

// Sets a script file that is open for reading lines back to its start and reads and drops
// `lines` lines, so that the next line read is line `lines` + 1: the jump back of LOOP and
// WHILE. Raises run-time error 62 when the file has fewer lines, 52 for a file that is not open.
void RewindScript(int fileNumber, int32_t lines);
