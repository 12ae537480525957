/*
 * Splits and cleans the lines of command files and configuration files, and reads whole numbers
 * from them. GetScriptParameters splits on runs of blanks and GetConfigParameters splits on
 * commas. Both pass the field they extract through RemoveSpaces. WholeNumber raises run-time
 * errors. WholeNumberOf notes a readable reason for the run's failure before passing the same
 * error on to the caller's trap.
 */
#include "dltool/command_parameters.h"

#include "dltool/dl_globals.h"
#include "dltool/run_failure.h"
#include "dltool/trapped_error.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"

namespace {

constexpr char kBlank = ' ';

// Accepts either separator, so paths with mixed separators split at whichever comes last.
size_t lastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

} // namespace

void RemoveSpaces(bool keepText, std::string& line) {
    try {
        if (line.empty())
            return;
        // With keepText true, a quoted line gets the ordinary cleaning below instead. A quoted
        // line with no closing quote is returned unchanged, comment and trailing blanks included.
        if (!keepText && line[0] == '"') {
            const size_t closing = line.find('"', 1);
            if (closing != std::string::npos)
                line.erase(closing + 1);
            return;
        }
        // With ApostropheOn set, an apostrophe is kept as data and no comment is cut.
        if (!ApostropheOn) {
            const size_t apostrophe = line.find('\'');
            if (apostrophe != std::string::npos)
                line.erase(apostrophe);
        }
        size_t end = line.size();
        // The cast keeps bytes of 128 and above from counting as negative, so only space and the
        // control characters are trimmed.
        while (end > 0 && static_cast<unsigned char>(line[end - 1]) < 33)
            --end;
        line.erase(end);
    } catch (...) {
        reportTrappedError("Remove spaces error");
    }
}

std::string GetScriptParameters(int16_t n, bool restOfLine, const std::string& line) {
    try {
        // Only the space character separates fields, so tabs stay inside a field.
        const size_t first = line.find_first_not_of(kBlank);
        if (first == std::string::npos)
            return "";
        size_t start = first;
        // Each step skips one field and the run of blanks after it. For n = 3 in "RCVT 5 1B 40",
        // start lands on "1B".
        for (; n >= 2; --n) {
            const size_t blank = line.find(kBlank, start);
            if (blank == std::string::npos)
                return "";
            start = line.find_first_not_of(kBlank, blank);
            if (start == std::string::npos)
                return "";
        }
        // For the last field the blank search gives npos, so substr runs to the end of the line.
        std::string field = restOfLine ? line.substr(start) : line.substr(start, line.find(kBlank, start) - start);
        RemoveSpaces(false, field);
        return field;
    } catch (...) {
        reportTrappedError("Error getting scipt parameters");
        return "";
    }
}

std::string GetConfigParameters(int16_t n, const std::string& line) {
    try {
        if (line.empty())
            return "";
        size_t start = 0;
        for (; n >= 2; --n) {
            const size_t comma = line.find(',', start);
            // A comma that ends the line has no field after it, so "A," asks for field 2 and gets
            // "".
            if (comma == std::string::npos || comma + 1 >= line.size())
                return "";
            start = comma + 1;
        }
        // A field of blanks alone gives "": start stops on the next comma, and the length comes
        // out 0.
        start = line.find_first_not_of(kBlank, start);
        if (start == std::string::npos)
            return "";
        std::string field = line.substr(start, line.find(',', start) - start);
        RemoveSpaces(false, field);
        return field;
    } catch (...) {
        reportTrappedError("Error getting configuration parameters");
        return "";
    }
}

std::string GetFileName(const std::string& path) {
    try {
        const size_t separator = lastSeparator(path);
        return separator == std::string::npos ? path : path.substr(separator + 1);
    } catch (...) {
        reportTrappedError("Error getting file name in path");
        return "";
    }
}

std::string GetScriptPath() {
    try {
        const size_t separator = lastSeparator(ScriptPath);
        return separator == std::string::npos ? "" : ScriptPath.substr(0, separator + 1);
    } catch (...) {
        reportTrappedError("Error getting script path");
        return "";
    }
}

int16_t WholeNumber(const std::string& text) {
    size_t i = text.find_first_not_of(" \t");
    // When the text is all blanks, npos + 1 wraps to 0, and the check below throws before that
    // value is used.
    const size_t end = text.find_last_not_of(" \t") + 1;
    if (i == std::string::npos)
        throw platform::RuntimeError(platform::kTypeMismatch);
    bool negative = false;
    // Only one sign is read, so "--5" fails on its second character.
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    if (i >= end)
        throw platform::RuntimeError(platform::kTypeMismatch);
    int64_t value = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            throw platform::RuntimeError(platform::kTypeMismatch);
        value = value * 10 + (text[i] - '0');
        // Stops as soon as the value passes 32768, so long strings of digits cannot overflow
        // int64. 32768 itself is let through so that "-32768" can be read, and "32768" is refused
        // below.
        if (value > 32768)
            throw platform::RuntimeError(platform::kOverflow);
    }
    if (negative)
        value = -value;
    if (value < INT16_MIN || value > INT16_MAX)
        throw platform::RuntimeError(platform::kOverflow);
    return static_cast<int16_t>(value);
}

int16_t WholeNumberOf(const std::string& what, const std::string& text) {
    try {
        return WholeNumber(text);
    } catch (const platform::RuntimeError& error) {
        const size_t first = text.find_first_not_of(" \t");
        // Looks at the text with blanks removed, to tell a missing value from a wrong one.
        if (first == std::string::npos)
            NoteRunFailure(what + " is missing: a whole number is needed");
        else if (error.number() == platform::kOverflow)
            NoteRunFailure(what + " " + platform::excerpt(text.substr(first)) + " is out of range (-32768 to 32767)");
        else
            NoteRunFailure(what + " " + platform::excerpt(text.substr(first)) + " is not a number");
        // Rethrows the same error, so its number stays as it was for the trap that catches it.
        throw;
    }
}
