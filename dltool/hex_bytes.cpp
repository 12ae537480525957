#include "dltool/hex_bytes.h"

#include "dltool/command_parameters.h"
#include "dltool/data_lines.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/trapped_error.h"

namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The value of one or two hex digits; false for any other text.
bool pairValue(const std::string& pair, uint8_t& value) {
    if (pair.empty() || pair.size() > 2)
        return false;
    int result = 0;
    for (char c : pair) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return false;
        result = result * 16 + digit;
    }
    value = static_cast<uint8_t>(result);
    return true;
}

} // namespace

bool convertHexText(const std::string& text, std::string& bytes) {
    bytes.clear();
    for (int16_t i = 1;; ++i) {
        const std::string field = GetScriptParameters(i, false, text);
        if (field.empty())
            return true;
        if (field.size() > 2) {
            Display("Invalid Hex Input");
            Abort = true;
            bytes.clear();
            return false;
        }
        uint8_t value = 0;
        if (!pairValue(field, value)) {
            Display("Invalid Hex format");
            Abort = true;
            bytes.clear();
            return false;
        }
        bytes += static_cast<char>(value);
    }
}

std::string ConvertHexData(const std::string& text) {
    try {
        std::string bytes;
        convertHexText(text, bytes);
        return bytes;
    } catch (...) {
        Display(trappedErrorLine("Error ", ":  "));
        Display("Data Conversion Error");
        Abort = true;
        return "";
    }
}

uint8_t HexToByte(const std::string& pair) {
    uint8_t value = 0;
    if (pairValue(pair, value))
        return value;
    Display("Invalid Hex format");
    Abort = true;
    return 0;
}
