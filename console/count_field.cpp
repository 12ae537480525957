/*
 * Reads the leading number of a count field as a 16-bit value. A field with no number gives no
 * value, and a number that does not fit throws the overflow error.
 */
#include "console/count_field.h"

#include <cstddef>
#include <limits>

#include "platform/runtime_error.h"
#include "script/number_text.h"

namespace {

// True when, after blanks or tabs, an optional sign and an optional '.', a digit follows: " -.5"
// passes, while "-" and "x1" fail.
bool startsWithNumber(const std::string& field) {
    size_t at = field.find_first_not_of(" \t");
    if (at == std::string::npos)
        return false;
    if (field[at] == '+' || field[at] == '-')
        ++at;
    if (at < field.size() && field[at] == '.')
        ++at;
    return at < field.size() && field[at] >= '0' && field[at] <= '9';
}

} // namespace

// The leading number is rounded to 32 bits; no number, or one outside -32768..32767, gives no
// value.
std::optional<int16_t> leadingInt16(const std::string& text) {
    const std::optional<int32_t> value = roundToInt32(leadingNumber(text));
    if (!value || *value < std::numeric_limits<int16_t>::min() ||
        *value > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(*value);
}

// "40000" throws, while "abc" gives no value.
std::optional<int16_t> CountValue(const std::string& field) {
    if (!startsWithNumber(field))
        return std::nullopt;
    const std::optional<int16_t> value = leadingInt16(field);
    if (!value)
        throw platform::RuntimeError(platform::kOverflow);
    return value;
}

int16_t CountValueOrZero(const std::string& field) { return CountValue(field).value_or(0); }
