/*
 * Reads plain decimal numbers, with no exponent or hex form, from text. scanNumber reads a sign,
 * digits and a fraction after skipBlanks. wholeNumber32 demands that the whole text be one number
 * and rounds it into int32 through roundToInt32. leadingNumber takes the number at the start and
 * ignores what follows.
 */
#include "script/number_text.h"

#include <cmath>
#include <string>

namespace {

struct Scanned {
    double value = 0;
    size_t end = 0;   // position after the number
    bool digits = false;
};

// The number at `from`: optional sign, digits, optional "." and digits.
Scanned scanNumber(std::string_view text, size_t from) {
    Scanned result;
    size_t at = from;
    double sign = 1;
    // A sign with no digits leaves digits false, so "-" alone is not a number.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        sign = text[at] == '-' ? -1 : 1;
        ++at;
    }
    double value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        result.digits = true;
    }
    // Either side of the point counts as digits: ".5" and "5." both scan, "." alone does not.
    if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            value += (text[at] - '0') * scale;
            scale /= 10;
            result.digits = true;
        }
    }
    result.value = sign * value;
    result.end = at;
    return result;
}

size_t skipBlanks(std::string_view text, size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return at;
}

} // namespace

std::optional<int32_t> roundToInt32(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // For example, 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value); // the default rounding mode: halves to even
    // Checked before the cast, since casting an out-of-range double to int32 is undefined.
    if (rounded < INT32_MIN || rounded > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(rounded);
}

std::optional<int32_t> wholeNumber32(std::string_view text) {
    const Scanned number = scanNumber(text, skipBlanks(text, 0));
    // Only trailing blanks may follow: " 12 " gives 12, "1.5" gives 2, and "12x" gives nothing.
    if (!number.digits || skipBlanks(text, number.end) != text.size())
        return std::nullopt;
    return roundToInt32(number.value);
}

double leadingNumber(std::string_view text) {
    const Scanned number = scanNumber(text, skipBlanks(text, 0));
    // No digits gives 0: "abc" gives 0, "3.7kg" gives 3.7.
    return number.digits ? number.value : 0;
}
