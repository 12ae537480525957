#pragma once
#include <string>

// Converts hex text (pairs of hex digits of either case, separated by blanks) into `bytes`.
// False, with "Invalid Hex Input" (a field longer than two characters) or "Invalid Hex format"
// shown and Abort set, when a field is not one or two hex digits; `bytes` is then empty.
bool convertHexText(const std::string& text, std::string& bytes);
