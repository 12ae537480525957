#pragma once
#include <cstdint>
#include <string_view>

// Numbers of the program language. Both raise platform::RuntimeError for the caller's trap.

// The number a literal such as "12", "-3.5x" or "&HFF" starts with, after leading blanks,
// rounded to a whole number with halves to even; 0 when it starts with no number. Hexadecimal
// digits after "&H" are the bits of a 32-bit number, so "&HFFFFFFFF" is -1. Error 6 (Overflow)
// for a value outside the 32-bit range.
int32_t literalNumber(std::string_view text);

// A text that is a number and nothing else (blanks around it allowed; decimal with an optional
// sign and fraction, or "&H" and hexadecimal digits), rounded as above. Error 13 (Type mismatch)
// for a text that is no number, 6 (Overflow) for one outside the 32-bit range.
int32_t textAsNumber(std::string_view text);

// Checked 32-bit arithmetic: error 6 (Overflow) for a result outside the 32-bit range.
int32_t checkedAdd(int32_t a, int32_t b);
int32_t checkedSubtract(int32_t a, int32_t b);
int32_t checkedMultiply(int32_t a, int32_t b);
// a / b computed in floating point and rounded with halves to even; error 11 (Division by zero)
// for b = 0.
int32_t roundedDivide(int32_t a, int32_t b);
