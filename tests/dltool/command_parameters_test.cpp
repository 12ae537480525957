/*
 * Checks the text helpers that clean and split script and configuration lines, take file names and
 * folders from paths, and turn text into whole numbers. Most tests run a table of cases in a loop
 * and tag each failure with the input, so a failing row is easy to find. RemoveSpaces reads the
 * global ApostropheOn, which is why every case sets that flag before the call.
 */
#include <gtest/gtest.h>

#include "dltool/command_parameters.h"
#include "platform/runtime_error.h"
#include "tests/dltool/dl_state_fixture.h"

namespace {

using CommandParameters = dltest::DownloadToolTest;

TEST_F(CommandParameters, RemoveSpacesCutsCommentsQuotesAndTrailingControlCharacters) {
    struct Case {
        bool keepText;
        bool apostropheOn;
        std::string line;
        std::string cleaned;
    };
    // An apostrophe starts a comment unless ApostropheOn is set. Without keepText a closed quoted
    // string ends the line; with keepText the words after it stay. Trailing blanks, tabs, CR and
    // LF are trimmed, but leading blanks are kept when keepText is on.
    const Case cases[] = {
        {false, false, "1D FF 'reset", "1D FF"},
        {false, true, "1D FF 'reset  ", "1D FF 'reset"},
        {false, false, "\"ab\" more text 'x", "\"ab\""},
        {false, false, "\"ab  'x", "\"ab  'x"}, // no closing quote: left whole
        {true, false, "\"ab\" more  ", "\"ab\" more"},
        {true, false, "  indented text\t\r\n", "  indented text"},
        {false, false, "'only a comment", ""},
        {false, false, "caf\xE9 ", "caf\xE9"}, // Latin-1 letters are no control characters
        {false, false, "", ""},
    };
    for (const Case& c : cases) {
        ApostropheOn = c.apostropheOn;
        std::string line = c.line;
        // RemoveSpaces changes the string in place, so a copy of the case's line is passed.
        RemoveSpaces(c.keepText, line);
        EXPECT_EQ(line, c.cleaned) << c.line;
    }
}

TEST_F(CommandParameters, ScriptParametersAreBlankSeparatedFields) {
    struct Case {
        std::string line;
        int16_t n;
        bool rest;
        std::string field;
    };
    // Fields count from 1. With rest set, field n and every field after it come back, with an
    // apostrophe comment cut: field 2 of "ON 1D 49 'check" gives "1D 49". A field past the end
    // gives an empty string.
    const Case cases[] = {
        {"1D 49 40", 1, false, "1D"},
        {"1D 49 40", 2, false, "49"},
        {"1D 49 40", 2, true, "49 40"},
        {"1D 49 40", 4, false, ""},
        {"1D 49 ", 3, false, ""},
        // A run of blanks is one separator, and blanks in front are no field: no field is
        // ever read twice.
        {"1D  49", 2, false, "49"},
        {"1D  49", 3, false, ""},
        {"  1D 49", 1, false, "1D"},
        {"  1D 49", 2, false, "49"},
        {"ON 1D 49 'check", 2, true, "1D 49"},
        {"", 1, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetScriptParameters(c.n, c.rest, c.line), c.field) << c.line << " field " << c.n;
}

TEST_F(CommandParameters, ConfigParametersAreCommaSeparatedFields) {
    struct Case {
        std::string line;
        int16_t n;
        std::string field;
    };
    // Fields are split at commas and trimmed. An empty field between two commas still counts, so
    // field 3 of "A, , B" is "B". A comment is cut, and after a quoted value the remaining words
    // are dropped.
    const Case cases[] = {
        {"COM3, ON, 57600", 1, "COM3"},
        {"COM3, ON, 57600", 2, "ON"},
        {"COM3,ON,  57600  ", 3, "57600"},
        {"COM3, ON, 57600", 4, ""},
        {"FILE,", 2, ""},
        {"A, , B", 2, ""},
        {"A, , B", 3, "B"},
        {"MODE, AUTO 'comment", 2, "AUTO"},
        {"STATUS, \"C:\\st.txt\" x", 2, "\"C:\\st.txt\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetConfigParameters(c.n, c.line), c.field) << c.line << " field " << c.n;
}

TEST_F(CommandParameters, FileNameAndScriptFolderTakeEitherSeparator) {
    // Backslash and slash both separate; a path ending in a separator has an empty name.
    EXPECT_EQ(GetFileName("C:\\load\\fw.bin"), "fw.bin");
    EXPECT_EQ(GetFileName("/tmp/load/fw.bin"), "fw.bin");
    EXPECT_EQ(GetFileName("fw.bin"), "fw.bin");
    EXPECT_EQ(GetFileName("C:\\load\\"), "");
    EXPECT_EQ(GetFileName(""), "");

    // GetScriptPath reads the global ScriptPath and keeps everything up to and including the last
    // backslash, or nothing when there is none.
    ScriptPath = "C:\\scripts\\main.txt";
    EXPECT_EQ(GetScriptPath(), "C:\\scripts\\");
    ScriptPath = "main.txt";
    EXPECT_EQ(GetScriptPath(), "");
}

TEST_F(CommandParameters, WholeNumbersAreCheckedBeforeUse) {
    // Leading zeros, surrounding blanks and a minus sign are accepted; the range is exactly that
    // of a 16-bit signed integer.
    EXPECT_EQ(WholeNumber("08"), 8);
    EXPECT_EQ(WholeNumber(" 5 "), 5);
    EXPECT_EQ(WholeNumber("-3"), -3);
    EXPECT_EQ(WholeNumber("32767"), 32767);
    EXPECT_EQ(WholeNumber("-32768"), -32768);
    // Text that is not a single number throws kTypeMismatch; a number beyond the range throws
    // kOverflow, even when it has twenty digits.
    const std::pair<std::string, int> refused[] = {
        {"", platform::kTypeMismatch},        {"abc", platform::kTypeMismatch},
        {"5x", platform::kTypeMismatch},      {"+", platform::kTypeMismatch},
        {"1 2", platform::kTypeMismatch},     {"32768", platform::kOverflow},
        {"99999999999999999999", platform::kOverflow},
    };
    for (const auto& [text, number] : refused) {
        try {
            WholeNumber(text);
            // ADD_FAILURE records the miss without leaving the loop, so the remaining cases still
            // run.
            ADD_FAILURE() << text << " was taken";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), number) << text;
        }
    }
}

} // namespace
