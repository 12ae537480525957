/*
 * Checks the three line converters and HexToChar. Each converter turns a script line into bytes in
 * ParamResult, or sets ParseErrText and returns false. HexToChar reads a one- or two-digit hex
 * value. In the table, unquoted data lines are hex, and quoted text is sent with a trailing LF
 * unless it ends in [NP]. Bracketed hex inside quotes becomes bytes.
 */
#include <gtest/gtest.h>

#include "script/line_converters.h"

using namespace std::string_literals;

namespace {

// One table row: which converter runs, its function, the input line, whether it should succeed,
// and the expected bytes or error text.
struct Conversion {
    const char* converter;
    bool (*convert)(const std::string&);
    std::string input;
    bool ok;
    std::string bytesOrError;  // the bytes on success, ParseErrText on failure
};

const Conversion kData{"data", ProcessDataLine, "", true, ""};
const Conversion kMixed{"mixed", ProcessMixedLine, "", true, ""};
const Conversion kHex{"hex", ProcessHexLine, "", true, ""};

// Copies the base row, keeping its converter name and function, and fills in the fields that
// differ for this case.
Conversion with(Conversion base, std::string input, bool ok, std::string bytesOrError) {
    base.input = std::move(input);
    base.ok = ok;
    base.bytesOrError = std::move(bytesOrError);
    return base;
}

} // namespace

TEST(LineConverters, TurnLinesIntoBytes) {
    const Conversion cases[] = {
        with(kData, "1B 40 0a", true, "\x1B\x40\x0A"),
        with(kData, "\"A[1B 40]B\"", true, "A\x1B\x40" "B\n"),
        with(kData, "\"Hello\"", true, "Hello\n"),
        with(kData, "\"Hello[NP]\"", true, "Hello"),
        with(kData, "\"Hi\" ' x", true, "Hi\n"),          // only the quoted text is sent
        with(kData, "\"Hi\"   \t", true, "Hi\n"),
        with(kData, "\"say \"hi\" now\"", true, "say \"hi\" now\n"),
        with(kData, "\"Hi\" x", true, "Hi\" x\n"),         // not a comment: all after the quote
        with(kData, "\"Hi", true, "Hi\n"),
        with(kData, "\"\"", true, "\n"),
        with(kData, "\"[00]x[NP]\"", true, "\0x"s),
        with(kData, "", true, ""),
        with(kData, "\"", false, "Data Error 5: Invalid procedure call or argument"),
        with(kMixed, "abc[1B", false, "Invalid Process Mixed line Data"),
        with(kMixed, "x[123]", false, "Invalid Hex Input"),
        with(kMixed, "a[NP]b", false, "Invalid hex character"),
        with(kMixed, "a]b[]c", true, "a]bc\n"),
        with(kMixed, "a\0b"s, true, "a\0b\n"s),
        with(kMixed, "[0d 0A][NP]", true, "\r\n"),
        with(kHex, "1g", false, "Invalid hex character"),
        with(kHex, "1g 123", false, "Invalid Hex Input"),
        with(kHex, "", true, ""),
        with(kHex, "A", true, "\x0A"),
        with(kHex, "00 41 00", true, "\0A\0"s),
        with(kHex, "1B  40", true, "\x1B\x40"),            // runs of blanks split once
        with(kHex, "  ff FF   ", true, "\xFF\xFF"),
    };
    for (const auto& c : cases) {
        // ParamResult is preset to "stale" to catch a converter that leaves it alone. ParseErrText
        // is emptied so that any error seen comes from this call.
        ParamResult = "stale";
        ParseErrText.clear();
        EXPECT_EQ(c.convert(c.input), c.ok) << c.converter << ": " << c.input;
        if (c.ok) {
            EXPECT_EQ(ParamResult, c.bytesOrError) << c.converter << ": " << c.input;
        } else {
            EXPECT_EQ(ParseErrText, c.bytesOrError) << c.converter << ": " << c.input;
            // A failure must also empty ParamResult, not just leave the stale text in place.
            EXPECT_EQ(ParamResult, "") << "a failed line must send nothing: " << c.input;
        }
    }
}

TEST(LineConverters, HexLineClearsAnEarlierError) {
    ParseErrText = "Invalid hex character";
    // A successful hex line empties ParseErrText even when an earlier call set it.
    EXPECT_TRUE(ProcessHexLine("41"));
    EXPECT_EQ(ParseErrText, "");
}

TEST(HexToChar, ReadsOneOrTwoDigitsOfEitherCase) {
    const std::pair<std::string, int> valid[] = {{"FF", 255}, {"ff", 255}, {"7", 7}, {"0a", 10}, {"00", 0}};
    for (const auto& [text, value] : valid) {
        ParseErrText.clear();
        EXPECT_EQ(HexToChar(text), value) << text;
        EXPECT_EQ(ParseErrText, "") << text;
    }
    // Refused inputs: a non-hex character, an empty string, three digits and a leading blank. Each
    // returns 0 and sets the error text.
    for (const std::string text : {"3:", "G", "", "123", " 1"}) {
        ParseErrText.clear();
        EXPECT_EQ(HexToChar(text), 0) << text;
        EXPECT_EQ(ParseErrText, "Invalid hex character") << text;
    }
}
