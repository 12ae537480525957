/*
 * Turns literal and variable texts into 32-bit numbers and does the language's checked arithmetic,
 * signalling each failure by throwing platform::RuntimeError. Both parsers skip leading blanks.
 * They read "&H" hexadecimal through scanHex, and decimals through leadingNumber and the
 * half-to-even rounding of roundToInt32. literalNumber ignores whatever follows the number, while
 * textAsNumber allows only blanks after it.
 */
#include "script/program_numbers.h"

#include <optional>

#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "script/number_text.h"

namespace {

using platform::RuntimeError;

size_t skipBlanks(std::string_view text, size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return at;
}

bool hasHexPrefix(std::string_view text, size_t at) {
    return text.size() >= at + 2 && text[at] == '&' && (text[at + 1] == 'H' || text[at + 1] == 'h');
}

struct HexScan {
    int32_t value = 0;
    size_t end = 0;
    bool digits = false;
};

// The hexadecimal digits from `at` on, as the bits of a 32-bit number; more than 32 bits of
// them is an overflow.
HexScan scanHex(std::string_view text, size_t at) {
    HexScan scan;
    uint32_t bits = 0;
    for (; at < text.size() && platform::hexDigitValue(text[at]) >= 0; ++at) {
        // A value above 0x0FFFFFFF has its top four bits in use, so one more digit would shift
        // bits out; leading zeros never trip this. "&HFFFFFFFF" fits and casts to -1, while
        // "&H123456789" fails at its ninth digit.
        if (bits > 0x0FFFFFFFu)
            throw RuntimeError(platform::kOverflow);
        bits = bits << 4 | static_cast<uint32_t>(platform::hexDigitValue(text[at]));
        scan.digits = true;
    }
    scan.value = static_cast<int32_t>(bits);
    scan.end = at;
    return scan;
}

int32_t rounded(double value) {
    const std::optional<int32_t> whole = roundToInt32(value);
    if (!whole)
        throw RuntimeError(platform::kOverflow);
    return *whole;
}

// Where a decimal number (optional sign, digits, optional fraction) that starts at `at` ends;
// `at` itself when there is no digit.
size_t decimalEnd(std::string_view text, size_t at) {
    size_t end = at;
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    bool digits = false;
    for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end)
        digits = true;
    if (end < text.size() && text[end] == '.')
        for (++end; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end)
            digits = true;
    return digits ? end : at;
}

} // namespace

int32_t literalNumber(std::string_view text) {
    const size_t start = skipBlanks(text, 0);
    if (hasHexPrefix(text, start))
        return scanHex(text, start + 2).value;
    return rounded(leadingNumber(text.substr(start)));
}

int32_t textAsNumber(std::string_view text) {
    const size_t start = skipBlanks(text, 0);
    if (hasHexPrefix(text, start)) {
        const HexScan scan = scanHex(text, start + 2);
        if (!scan.digits || skipBlanks(text, scan.end) != text.size())
            throw RuntimeError(platform::kTypeMismatch);
        return scan.value;
    }
    // Only the span that decimalEnd found is parsed: " -12.5 " gives -12 (half to even), while
    // "3x" and "." are type mismatches.
    const size_t end = decimalEnd(text, start);
    if (end == start || skipBlanks(text, end) != text.size())
        throw RuntimeError(platform::kTypeMismatch);
    return rounded(leadingNumber(text.substr(start, end - start)));
}

int32_t checkedAdd(int32_t a, int32_t b) {
    int32_t result = 0;
    if (__builtin_add_overflow(a, b, &result))
        throw RuntimeError(platform::kOverflow);
    return result;
}

int32_t checkedSubtract(int32_t a, int32_t b) {
    int32_t result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        throw RuntimeError(platform::kOverflow);
    return result;
}

int32_t checkedMultiply(int32_t a, int32_t b) {
    int32_t result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        throw RuntimeError(platform::kOverflow);
    return result;
}

int32_t roundedDivide(int32_t a, int32_t b) {
    if (b == 0)
        throw RuntimeError(platform::kDivisionByZero);
    // Example: 7 / 2 = 3.5 gives 4, and 5 / 2 = 2.5 gives 2. INT32_MIN / -1 gives 2147483648,
    // which rounded rejects as an overflow.
    return rounded(static_cast<double>(a) / static_cast<double>(b));
}
