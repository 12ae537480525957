/*
 * Splits script lines into fields and trims blanks and comments, reporting through two shared
 * globals instead of return values. GetParameter and the quoted path of CheckComment write
 * ParamResult, which commaField copies out at once. Each procedure traps any exception, turns it
 * into ParseErrText with a prefix and error number, and returns false.
 */
#include "script/parameter_splitter.h"

#include "script/field_cursor.h"
#include "script/procedure_error.h"

std::string ParamResult;
std::string ParseErrText;

bool GetParameter(int n, char delimiter, bool toEnd, const std::string& line) {
    try {
        FieldCursor fields(line, delimiter);
        // Moves past n-1 fields, so n=3 calls next() twice; with n of 1 or less the loop does not
        // run and the first field is taken.
        for (int k = n; k >= 2; --k) {
            if (!fields.next()) {
                ParamResult.clear();
                return true;
            }
        }
        ParamResult = fields.field(toEnd);
        return true;
    } catch (...) {
        ParseErrText = procedureErrorText("Parameter Error");
        return false;
    }
}

std::optional<std::string> commaField(int n, const std::string& line, bool toEnd) {
    if (!GetParameter(n, ',', toEnd, line))
        return std::nullopt;
    return ParamResult;
}

bool StripLeadingSpaces(std::string& text) {
    try {
        const size_t first = text.find_first_not_of(' ');
        if (first != std::string::npos)
            text.erase(0, first);
        return true;
    } catch (...) {
        ParseErrText = procedureErrorText("Leading space Error");
        return false;
    }
}

bool CheckComment(bool plainText, std::string& line) {
    try {
        if (line.empty())
            return true;
        if (!plainText && line.front() == '"') {
            const size_t close = line.find('"', 1);
            if (close != std::string::npos) {
                ParamResult = line.substr(0, close + 1);
                return true;
            }
        }
        const size_t comment = line.find('\'');
        if (comment != std::string::npos)
            line.erase(comment);
        // Every trailing byte of code 32 or less goes, so tabs, CR and LF are cut as well as
        // spaces; ParamResult is not written on this path.
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32)
            line.pop_back();
        return true;
    } catch (...) {
        ParseErrText = procedureErrorText("Comment Error");
        return false;
    }
}
