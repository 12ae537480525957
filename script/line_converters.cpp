/*
 * Turns script data lines into the byte strings left in ParamResult. ProcessDataLine sends a
 * quoted line through quotedText to ProcessMixedLine and any other line to ProcessHexLine;
 * ProcessMixedLine hands each bracketed group to ProcessHexLine, which turns every token into a
 * byte through HexToChar. All of them share ParamResult and ParseErrText. HexToChar reports only
 * through ParseErrText, so ProcessHexLine clears it first and checks it after its tokens.
 */
#include "script/line_converters.h"

#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "script/field_cursor.h"
#include "script/procedure_error.h"

namespace {

constexpr std::string_view kNoLineFeed = "[NP]";

// True when the tail holds only blanks and control bytes (values up to 32), or when its first
// other character is a comment quote: "  ' note" gives true, " x" gives false.
bool onlyBlanksOrComment(std::string_view tail) {
    for (const char ch : tail) {
        if (static_cast<unsigned char>(ch) > 32)
            return ch == '\'';
    }
    return true;
}

// The text of a line that opens with a quote mark: up to the first closing quote that only blanks
// or a comment follow (a quote at the very end qualifies), else all after the opening quote.
std::string quotedText(const std::string& line) {
    // Each quote is tried in turn, so a quote that other text follows stays in the text: for "a"b"
    // ' the quote after a is followed by b, and the next one qualifies, giving a"b.
    for (size_t close = line.find('"', 1); close != std::string::npos;
         close = line.find('"', close + 1)) {
        if (onlyBlanksOrComment(std::string_view(line).substr(close + 1)))
            return line.substr(1, close - 1);
    }
    return line.substr(1);
}

bool fail(const std::string& reason) {
    ParseErrText = reason;
    ParamResult.clear();
    return false;
}

} // namespace

bool ProcessMixedLine(const std::string& text) {
    try {
        std::string_view rest = text;
        // "[NP]" is cut off before the scan, so it is never read as a hex group.
        const bool lineFeed = !rest.ends_with(kNoLineFeed);
        if (!lineFeed)
            rest.remove_suffix(kNoLineFeed.size());
        std::string out;
        for (;;) {
            const size_t open = rest.find('[');
            if (open == std::string_view::npos)
                break;
            out += rest.substr(0, open);
            const size_t close = rest.find(']', open);
            if (close == std::string_view::npos)
                return fail("Invalid Process Mixed line Data");
            // ProcessHexLine overwrites ParamResult, so its bytes must be appended before the next
            // group is converted.
            if (!ProcessHexLine(std::string(rest.substr(open + 1, close - open - 1)))) {
                ParamResult.clear();
                return false;
            }
            out += ParamResult;
            // Offsets are relative to rest: "x[1B 40]y" gives x, the two bytes, y and then the
            // line feed.
            rest.remove_prefix(close + 1);
        }
        out += rest;
        if (lineFeed)
            out += '\n';
        ParamResult = std::move(out);
        return true;
    } catch (...) {
        return fail(procedureErrorText("Text Error"));
    }
}

bool ProcessDataLine(const std::string& line) {
    try {
        if (line.empty() || line.front() != '"')
            return ProcessHexLine(line);
        // A quote mark alone is neither text nor hex.
        if (line.size() == 1)
            throw platform::RuntimeError(platform::kInvalidProcedureCall);
        return ProcessMixedLine(quotedText(line));
    } catch (...) {
        return fail(procedureErrorText("Data Error "));
    }
}

bool ProcessHexLine(const std::string& text) {
    try {
        ParseErrText.clear();
        std::string out;
        FieldCursor tokens(text, ' ');
        do {
            const std::string_view token = tokens.field();
            if (token.empty())
                break;
            if (token.size() > 2)
                return fail("Invalid Hex Input");
            // A bad digit only sets ParseErrText and gives 0, so the loop goes on and the check
            // after it fails the whole line.
            out += static_cast<char>(HexToChar(std::string(token)));
        } while (tokens.next());
        if (!ParseErrText.empty()) {
            ParamResult.clear();
            return false;
        }
        ParamResult = std::move(out);
        return true;
    } catch (...) {
        return fail(procedureErrorText("Conversion Error "));
    }
}

int HexToChar(const std::string& text) {
    try {
        // The last character is the low digit and the first is the high digit only for two
        // characters: "7" gives 7 and "1F" gives 31. Empty text gets low -1 and fails.
        const int low = text.empty() ? -1 : platform::hexDigitValue(text.back());
        const int high = text.size() == 2 ? platform::hexDigitValue(text.front()) : 0;
        if (text.size() > 2 || low < 0 || high < 0) {
            ParseErrText = "Invalid hex character";
            return 0;
        }
        return high * 16 + low;
    } catch (...) {
        ParseErrText = procedureErrorText("Hex Error ");
        return 0;
    }
}
