/*
 * Turns blank-separated hex text into bytes and reports, without throwing, why a line did not
 * convert. convertHexText and HexToByte add the user-facing side: a message, a note for the run's
 * failure, and Abort. StatusReplyMatches reuses the parser without pacing, so it shows nothing and
 * sets nothing.
 */
#include "dltool/hex_bytes.h"

#include <algorithm>

#include "dltool/data_lines.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/run_failure.h"
#include "dltool/trapped_error.h"
#include "platform/dispatcher.h"
#include "platform/text_util.h"

namespace {

bool isControl(char c) { return static_cast<unsigned char>(c) < 32; }

// The value of one or two hex digits.
HexTextFault pairValue(std::string_view pair, uint8_t& value) {
    // Control characters at the end of a field are stripped, so "0A\r" reads as 0A.
    while (!pair.empty() && isControl(pair.back()))
        pair.remove_suffix(1);
    // The length is checked after stripping. A field made only of control characters becomes empty
    // and counts as NotHex.
    if (pair.size() > 2)
        return HexTextFault::FieldTooLong;
    if (pair.empty())
        return HexTextFault::NotHex;
    int result = 0;
    for (char c : pair) {
        const int digit = platform::hexDigitValue(c);
        if (digit < 0)
            return HexTextFault::NotHex;
        // For example, "1d" gives 1 * 16 + 13 = 29.
        result = result * 16 + digit;
    }
    value = static_cast<uint8_t>(result);
    return HexTextFault::None;
}

// Fails the line: shows why, notes it with the text for the run's failure and sets Abort.
bool refused(HexTextFault fault, const std::string& text, std::string& bytes) {
    // Stopped has no message, but it still sets Abort and clears the bytes.
    const char* why = fault == HexTextFault::FieldTooLong ? "Invalid Hex Input"
                      : fault == HexTextFault::NotHex     ? "Invalid Hex format"
                                                          : nullptr;
    if (why) {
        Display(why);
        NoteRunFailure(std::string(why) + ": " + platform::excerpt(text));
    }
    Abort = true;
    bytes.clear();
    return false;
}

} // namespace

HexTextFault parseHexText(std::string_view text, std::string& bytes, const std::function<bool()>& pace) {
    bytes.clear();
    size_t fields = 0;
    // Leading blanks are skipped. When no blank follows a field, find returns npos and min cuts
    // the field at the end of the text.
    size_t start = text.find_first_not_of(' ');
    while (start != std::string_view::npos) {
        const size_t end = std::min(text.find(' ', start), text.size());
        uint8_t value = 0;
        if (const HexTextFault fault = pairValue(text.substr(start, end - start), value);
            fault != HexTextFault::None)
            return fault;
        bytes += static_cast<char>(value);
        // Fields are counted only when a pace is given; it is called after field 4096, field 8192,
        // and so on.
        if (pace && ++fields % kHexFieldsPerPace == 0 && !pace())
            return HexTextFault::Stopped;
        start = text.find_first_not_of(' ', end);
    }
    return HexTextFault::None;
}

bool convertHexText(const std::string& text, std::string& bytes) {
    // A long line keeps the window alive while it converts; Cancel pressed meanwhile stops it.
    const auto yield = [alreadyAborted = Abort] {
        platform::dispatcher().pump();
        return alreadyAborted || !Abort;
    };
    const HexTextFault fault = parseHexText(text, bytes, yield);
    // refused always answers false, so every fault, including Stopped, makes this false.
    return fault == HexTextFault::None || refused(fault, text, bytes);
}

bool StatusReplyMatches(const std::string& expected, const std::string& received) {
    std::string expectedBytes;
    std::string receivedBytes;
    // Both sides must parse as hex. Otherwise the texts must be identical, so "16 0A" and "16 0a
    // x" do not match.
    if (parseHexText(expected, expectedBytes) == HexTextFault::None &&
        parseHexText(received, receivedBytes) == HexTextFault::None)
        return expectedBytes == receivedBytes;
    return expected == received;
}

// The result of convertHexText is not checked here; on any fault the bytes are already empty. An
// exception thrown while pumping is caught below.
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

// The whole text is read as one field, with no splitting at blanks. "A" gives 10, while "A B" and
// "123" both show "Invalid Hex format" and give 0.
uint8_t HexToByte(const std::string& pair) {
    uint8_t value = 0;
    if (pairValue(pair, value) == HexTextFault::None)
        return value;
    Display("Invalid Hex format");
    NoteRunFailure("Invalid Hex format: " + platform::excerpt(pair));
    Abort = true;
    return 0;
}
