/*
 * Reads values from a profile file and parses numbers out of text: a value counts as absent when
 * empty or NONE, fields are split on commas, and a number is the longest leading decimal part,
 * rounded half to even and checked against the target range.
 */
#include "portmgr/ini_values.h"

#include <cctype>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/text_util.h"

std::optional<std::string> readIniValue(const platform::ProfileIni& ini, const std::string& section,
                                        const std::string& key) {
    // With NONE as the default, a missing key and a key set to none in any case both give nullopt.
    std::string value = ini.getString(section, key, "NONE");
    if (value.empty() || platform::upperAscii(value) == "NONE")
        return std::nullopt;
    return value;
}

std::string iniField(const std::string& value, int n) {
    size_t start = 0;
    for (int field = 1; field < n; ++field) {
        const size_t comma = value.find(',', start);
        if (comma == std::string::npos)
            return {};
        start = comma + 1;
    }
    const size_t end = value.find(',', start);
    // Only leading blanks are trimmed: iniField("COM1, 9600", 2) gives "9600", and field 3 of the
    // same text gives an empty string.
    std::string field = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
    field.erase(0, field.find_first_not_of(' '));
    return field;
}

namespace {
// The longest leading part of `text` that reads as a decimal number: blanks, a sign, digits,
// a fraction and an exponent, each optional.
std::string leadingNumber(const std::string& text) {
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        return i > from;
    };
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const size_t begin = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool any = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        any = digits() || any;
    }
    if (!any)
        return {};
    const size_t mantissaEnd = i;
    // An e with no digits after it is left out of the number, so "12e" and "12e+" both give "12".
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            i = mantissaEnd;
    }
    return text.substr(begin, i - begin);
}

// The leading number rounded half to even, when it lies within [low, high].
std::optional<double> roundedNumber(const std::string& text, double low, double high) {
    const std::string number = leadingNumber(text);
    // Text with no leading number reads as 0; only a number out of range gives nullopt.
    if (number.empty())
        return 0.0;
    const double value = std::strtod(number.c_str(), nullptr);
    const int saved = std::fegetround();
    // Nearest rounding is set for nearbyint and then restored, so 2.5 gives 2 and 3.5 gives 4
    // whatever mode the caller had.
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(saved);
    // A number too large for a double, such as 1e999, becomes infinity and fails this check.
    if (!(rounded >= low && rounded <= high))
        return std::nullopt;
    return rounded;
}
} // namespace

std::optional<int16_t> iniNumber(const std::string& text) {
    // 32767.4 rounds to 32767 and passes; 32767.5 rounds to 32768 and gives nullopt.
    const auto number = roundedNumber(text, INT16_MIN, INT16_MAX);
    return number ? std::optional<int16_t>(static_cast<int16_t>(*number)) : std::nullopt;
}

std::optional<int32_t> textNumber32(const std::string& text) {
    const auto number = roundedNumber(text, INT32_MIN, INT32_MAX);
    return number ? std::optional<int32_t>(static_cast<int32_t>(*number)) : std::nullopt;
}
