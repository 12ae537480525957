#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The number a text starts with, after its blanks (0 when it starts with none), rounded halves to
// even; nothing when that does not fit in 16 bits.
std::optional<int16_t> leadingInt16(const std::string& text);

// Counts in the console's ini files (printer buttons, sub-functions, commands, demo headings and
// keys): the number a field starts with, after its blanks, rounded halves to even to a 16-bit
// integer. Nothing when the field does not start with a number. A number outside -32768..32767
// raises run-time error 6 (Overflow), which the reading procedure traps.
std::optional<int16_t> CountValue(const std::string& field);

// The same, with a field that does not start with a number counting as 0.
int16_t CountValueOrZero(const std::string& field);
