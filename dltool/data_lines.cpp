/*
 * Turns a command-file line into bytes for the printer. ProcessDataLine chooses between text and
 * hex by the opening quote. Hex text goes through convertHexText. Text lines have their bracketed
 * escapes converted, and the whole result is sent in one PortReady call.
 */
#include "dltool/data_lines.h"

#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/hex_bytes.h"
#include "dltool/tool_procedures.h"
#include "dltool/trapped_error.h"

namespace {
constexpr const char* kNoLineFeed = "[NP]";
} // namespace

void ProcessDataLine(const std::string& line) {
    try {
        if (!line.empty() && line[0] == '"') {
            std::string text = line.substr(1);
            // Only a quote at the very end is dropped; quotes inside stay as text.
            if (!text.empty() && text.back() == '"')
                text.pop_back();
            ProcessMixedTextLine(text);
        } else {
            SendHexLine(line);
        }
    } catch (...) {
        reportTrappedError("Process Line of Data Error");
    }
}

void SendHexLine(const std::string& line) {
    try {
        std::string bytes;
        // Nothing is sent when the conversion fails.
        if (convertHexText(line, bytes))
            toolProcedures().PortReady(bytes);
    } catch (...) {
        reportTrappedError("SendLine of Hex Error");
    }
}

void ProcessMixedTextLine(const std::string& line) {
    try {
        std::string rest = line;
        bool lineFeed = true;
        if (rest.size() >= 4 && rest.compare(rest.size() - 4, 4, kNoLineFeed) == 0) {
            rest.erase(rest.size() - 4);
            lineFeed = false;
        }
        std::string out;
        for (;;) {
            // For "AB[1B 40]C", the loop adds "AB", then bytes 1B 40, then "C" and a line feed,
            // and sends all of it at once.
            const size_t open = rest.find('[');
            if (open == std::string::npos) {
                out += rest;
                if (lineFeed)
                    out += '\n';
                toolProcedures().PortReady(out);
                return;
            }
            out += rest.substr(0, open);
            const size_t close = rest.find(']', open + 1);
            if (close == std::string::npos) {
                Display("Invalid Process Mixed line Data");
                Abort = true;
                return;
            }
            std::string bytes;
            if (!convertHexText(rest.substr(open + 1, close - open - 1), bytes))
                return;
            out += bytes;
            rest.erase(0, close + 1);
        }
    } catch (...) {
        reportTrappedError("Process Mixed Text Line Error");
    }
}
