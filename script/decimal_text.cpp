#include "script/decimal_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Fifteen significant digits with "." as the decimal point whatever the locale (the conversion
// of printf would take the locale's), and an upper-case exponent letter.
std::string fifteenDigits(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    std::string digits(text, result.ptr);
    std::replace(digits.begin(), digits.end(), 'e', 'E');
    return digits;
}

} // namespace

std::string decimalText(double value) { return fifteenDigits(value == 0 ? 0.0 : value); }

std::string signedDecimalText(double value) {
    std::string digits = fifteenDigits(std::fabs(value));
    if (digits.starts_with("0."))
        digits.erase(0, 1);
    return (value < 0 ? "-" : " ") + digits;
}
