#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// Numbers written in script lines.

// A text that is a number and nothing else - blanks around it, an optional sign, digits with an
// optional decimal fraction - rounded to a whole 32-bit number, halves to even. Nothing for any
// other text or a value outside the 32-bit range.
std::optional<int32_t> wholeNumber32(std::string_view text);

// The number that `text` starts with, after leading blanks: optional sign, digits and a decimal
// fraction, up to the first other character. 0 when it starts with no number. No exponent: a
// script's "1E3" is 1 (the port manager's iniNumber reads stored settings with one).
double leadingNumber(std::string_view text);

// `value` rounded to a whole number, halves to even; nothing outside the 32-bit range.
std::optional<int32_t> roundToInt32(double value);
