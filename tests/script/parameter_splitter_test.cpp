#include <gtest/gtest.h>

#include "script/parameter_splitter.h"

TEST(GetParameter, PicksFieldsByNumber) {
    struct Case {
        std::string line;
        int n;
        char delimiter;
        bool toEnd;
        std::string field;
    };
    const Case cases[] = {
        {"WAIT RCVT 5", 2, ' ', false, "RCVT"},
        {"WAIT RCVT 5", 3, ' ', false, "5"},
        {"WAIT RCVT 5", 4, ' ', false, ""},  // missing field: empty, no failure
        {"WAIT RCVT 5", 0, ' ', false, "WAIT"},
        {"WAIT RCVT 5", -7, ' ', false, "WAIT"},
        {"", 1, ' ', false, ""},
        // a delimiter inside quotes does not end the field, and the quotes stay
        {"\"a,b\",c", 1, ',', false, "\"a,b\""},
        {"\"a,b\",c", 2, ',', false, "c"},
        {"MES \"hello world\" x", 2, ' ', false, "\"hello world\""},
        {"MES \"hello world\" x", 3, ' ', false, "x"},
        // the rest of the line from field n on
        {"MES Hello big world", 2, ' ', true, "Hello big world"},
        {"F x y  ", 2, ' ', true, "x y  "},
        // leading blanks go, trailing blanks stay
        {"COM1, 9600, DTR, ON", 3, ',', false, "DTR"},
        {"a,  b  ,c", 2, ',', false, "b  "},
        {"abc,", 2, ',', false, ""},
        // runs of blanks count as one delimiter; no field is counted twice
        {"WAIT  RCVT   5", 2, ' ', false, "RCVT"},
        {"WAIT  RCVT   5", 3, ' ', false, "5"},
        {"WAIT  RCVT   5", 4, ' ', false, ""},
        {" 1B", 1, ' ', false, "1B"},
        {" 1B", 2, ' ', false, ""},
        {"1B 40   ", 3, ' ', false, ""},
        // two commas side by side enclose an empty field
        {"a,,c", 2, ',', false, ""},
        {"a,,c", 3, ',', false, "c"},
        {",a,b", 1, ',', false, "a"},
        {",a,b", 2, ',', false, "b"},
    };
    for (const auto& c : cases) {
        ParamResult = "stale";
        EXPECT_TRUE(GetParameter(c.n, c.delimiter, c.toEnd, c.line)) << c.line;
        EXPECT_EQ(ParamResult, c.field) << '"' << c.line << "\" field " << c.n;
    }
}

TEST(StripLeadingSpaces, RemovesOnlyLeadingBlanks) {
    const std::pair<std::string, std::string> cases[] = {
        {"  x y", "x y"}, {"   ", "   "}, {"", ""}, {"\tx", "\tx"}, {"x  ", "x  "}};
    for (const auto& [text, stripped] : cases) {
        std::string s = text;
        EXPECT_TRUE(StripLeadingSpaces(s));
        EXPECT_EQ(s, stripped) << '"' << text << '"';
    }
}

TEST(CheckComment, CutsCommentsAndTrailingControlCharacters) {
    struct Case {
        bool plainText;
        std::string line;
        std::string after;
    };
    const Case cases[] = {
        {true, "Don't stop", "Don"},
        {false, "1B 40   \r\t", "1B 40"},
        {false, "\"open 'x", "\"open"},  // no closing quote: the apostrophe still starts a comment
        {true, "\"abc\" 'note", "\"abc\""},
        {false, "", ""},
        {false, "A\xE9\xA0", "A\xE9\xA0"},  // bytes above 127 are not control characters
        {false, std::string("1B\0\0", 4), "1B"},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        EXPECT_TRUE(CheckComment(c.plainText, line));
        EXPECT_EQ(line, c.after) << c.line;
    }
}

TEST(CheckComment, QuotedDataLineGivesItsQuotedTextAndStaysWhole) {
    std::string line = "\"abc\" 'note";
    ParamResult.clear();
    EXPECT_TRUE(CheckComment(false, line));
    EXPECT_EQ(ParamResult, "\"abc\"");
    EXPECT_EQ(line, "\"abc\" 'note");
}
