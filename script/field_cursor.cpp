#include "script/field_cursor.h"

#include <algorithm>

namespace {

constexpr auto npos = std::string_view::npos;

std::string_view withoutLeadingBlanks(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    return first == npos ? std::string_view{} : s.substr(first);
}

// Where the field ends, given the first delimiter `c` of `s`: a quote mark before it opens
// quoted text, and then the character just behind the closing quote takes the delimiter's
// place (just behind the opening quote when the text is never closed).
size_t fieldEnd(std::string_view s, size_t c) {
    const size_t open = s.substr(0, c).find('"');
    if (open == npos)
        return c;
    const size_t close = s.find('"', open + 1);
    return close == npos ? open + 1 : close + 1;
}

} // namespace

FieldCursor::FieldCursor(std::string_view line, char delimiter) : rest_(line), delimiter_(delimiter) {
    if (!rest_.empty() && rest_.front() == delimiter_)
        rest_.remove_prefix(1);
}

std::string_view FieldCursor::field(bool toEnd) const {
    std::string_view s = withoutLeadingBlanks(rest_);
    if (!toEnd) {
        const size_t c = s.find(delimiter_);
        if (c != npos)
            s = s.substr(0, fieldEnd(s, c));
    }
    return s;
}

bool FieldCursor::next() {
    const std::string_view s = withoutLeadingBlanks(rest_);
    const size_t c = s.find(delimiter_);
    if (c == npos || c + 1 >= s.size()) {
        rest_ = {};
        return false;
    }
    rest_ = s.substr(std::min(fieldEnd(s, c) + 1, s.size()));
    return true;
}
