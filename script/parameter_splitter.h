#pragma once
#include <optional>
#include <string>
#include <utility>

// Results of the text procedures (this file and line_converters.h). A successful call leaves its
// field or bytes in ParamResult, which the caller copies before its next call; a failed call
// leaves its reason in ParseErrText, which is meaningful only after a failure.
extern std::string ParamResult;
extern std::string ParseErrText;

// ParamResult = field n of `line` (n of 1 or less: the first field), or with `toEnd` the line
// from the start of field n to its end. A missing field is no failure: ParamResult is then "".
// Field rules: see FieldCursor.
bool GetParameter(int n, char delimiter, bool toEnd, const std::string& line);

// Field n of a comma-separated line as GetParameter takes it (a copy, ParamResult is not kept);
// nothing when the line cannot be split.
std::optional<std::string> commaField(int n, const std::string& line, bool toEnd = false);

// The same into `field`, which is left alone when the line cannot be split.
inline bool takeCommaField(int n, const std::string& line, std::string& field, bool toEnd = false) {
    std::optional<std::string> value = commaField(n, line, toEnd);
    if (value)
        field = std::move(*value);
    return value.has_value();
}

// Removes the leading blanks of `text`; a text of blanks only is left as it is. Tabs are kept.
bool StripLeadingSpaces(std::string& text);

// With `plainText` clear and a line that opens with quoted text that is closed again:
// ParamResult = that quoted text with its quote marks, and the line is left alone. Otherwise the
// line loses everything from its first apostrophe on (a comment, even inside quotes) and every
// trailing character of code 32 or less.
bool CheckComment(bool plainText, std::string& line);
