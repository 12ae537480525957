#pragma once
#include <cstdint>
#include <string>

// Numbered capture files: the first "*" of a name such as cap*.txt stands for four digits taken
// from one counter that all ports share, 1 to 9999 and then 1 again.
extern int32_t FileCount;        // number of the most recent numbered capture file; 0 at start
extern bool CounterPresetDone;   // a preset has been made in this run
void resetCaptureCounter();      // both back to their program-start values

int32_t NextFileCount(int32_t n);  // n + 1, or 1 above 9999
int32_t PrevFileCount(int32_t n);  // n - 1, or 9999 below 1

// The four digits of a counter value, zero-padded (42 gives "0042").
std::string counterDigits(int32_t n);

// The position of the first dot of the file name itself, after the last "\" or "/": a dot in a
// folder name ("v1.2/cap*.txt") is not the one the counter rules look at. npos when there is none.
size_t fileNameDot(const std::string& name);

// Advances FileCount and puts its digits in place of the first star of `name`. A name without a
// star is used as it is. A starred name that cannot take the counter - no dot after the star, or
// the star first - is refused: false, FileErrText says why, and neither the name nor FileCount
// changes. The first dot of the whole text counts, folders included.
bool InsertFileCount(std::string& name);

// Deletes the file that the next InsertFileCount would name for `name`, completed against the
// script of `port`, if such a file exists. FileCount does not move.
void DeleteCaptureFile(const std::string& name, int port);

// The first preset of a run makes the next numbered file get number n (1 for n outside 1 to 9999);
// later presets change nothing.
void presetFileCount(int32_t n);
