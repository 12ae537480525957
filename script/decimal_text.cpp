#include "script/decimal_text.h"

#include <cmath>
#include <cstdio>

namespace {

std::string fifteenDigits(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15G", value);
    return text;
}

} // namespace

std::string decimalText(double value) { return fifteenDigits(value == 0 ? 0.0 : value); }

std::string signedDecimalText(double value) {
    std::string digits = fifteenDigits(std::fabs(value));
    if (digits.starts_with("0."))
        digits.erase(0, 1);
    return (value < 0 ? "-" : " ") + digits;
}
