#pragma once
#include <cstdint>
#include <string>

// Binary-build mode: while a "[SAV" file is open, some command-file sections are written as
// records into it instead of being performed. Every record starts with 1B:
//   kind 1 "[DEL" n   1B 01 n (16-bit little-endian, tenths of a second)
//   kind 2 "[EXP" hex 1B 02, the count of the bytes (16-bit little-endian), the bytes
//   kind 3 "[STA" ON hex / other word hex   1B 03 / 1B 04, count, bytes
//   kind 5 "[DL_" baud 1B 05 (115200 = 01 ... 9600 = 05); "[DL_" RESTORE 1B 06
//   kind 7 "[TIM" n   1B 07 n (16-bit little-endian)
//   kind 8 "[BOO" file, "[GET" line   1B 08, the boot download of the file, 1B 0A
//   kind 9 "[FLA" file 1B 09, the file sent as a binary graphics file, 1B 0A
void BuildBinaryFile(int16_t kind, const std::string& line);

// Writes `data` to the binary file (SaveFileNum) at its current position; with doubleEsc each
// 1B is written twice.
void WriteBinaryFile(bool doubleEsc, const std::string& data);
