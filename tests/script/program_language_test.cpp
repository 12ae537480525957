/*
 * Tests single statements of the program language through ProcessProgLine. It covers storing with
 * SET and the arithmetic commands, MASK, SHOW and PRINT output, conditions through CondTrue, and
 * the error text each failure leaves in ProgErrText. An operand written =value is a literal, a
 * bare name is a variable, and STAT or RESP reads the received text. Variables live in VarTable
 * per port, and a port can store them only after a CLEAR on that port.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/program_language.h"
#include "tests/script/program_fixture.h"

namespace {

// Shared by the arithmetic cases whose results leave the signed 32-bit range.
const char* const kOverflow = "modProg, ProcessProgLine Error: 6 Overflow";

// Numbers are signed 32-bit. A decimal literal rounds half to even (2.5 → 2, 3.5 → 4, −2.5 → −2),
// &H hex wraps (&hffffffff → −1), and DIV rounds the same way (7/2 = 3.5 → 4, 5/2 = 2.5 → 2, −7/2
// → −4). Results outside −2147483648..2147483647 fail with error 6: 65536 × 32768 = 2^31
// overflows, while −65536 × 32768 = −2^31 fits.
TEST_F(ProgramTest, StatementsStoreShowAndFailAsWritten) {
    struct Case {
        const char* statement;
        bool ok;
        const char* error;     // ProgErrText afterwards
        const char* shown;     // console text, pieces run together
        const char* name;      // the variable to look at afterwards
        const char* value;     // ProgramTest::variable of it
    };
    // Every case starts from: CLEAR, X = the number 6, T = the text AB, and the received text
    // "ABCDEF" followed by a comment.
    const Case cases[] = {
        {"SET Y =5 - -", true, "", "", "Y", "number:5"},
        {"set Y =5 - -", true, "", "", "Y", "number:5"},
        {"SET X =\"new\" - -", true, "", "", "X", "text:new"},
        {"SET Y =12abc - -", true, "", "", "Y", "number:12"},
        {"SET Y =abc - -", true, "", "", "Y", "number:0"},
        {"SET Y =2.5 - -", true, "", "", "Y", "number:2"},
        {"SET Y =3.5 - -", true, "", "", "Y", "number:4"},
        {"SET Y =-2.5 - -", true, "", "", "Y", "number:-2"},
        {"SET Y =&HFF - -", true, "", "", "Y", "number:255"},
        {"SET Y =&hffffffff - -", true, "", "", "Y", "number:-1"},
        {"SET Y =-2147483648 - -", true, "", "", "Y", "number:-2147483648"},
        {"SET Y =2147483648 - -", false, "modProg, ConvToNumOrString Error: 6 Overflow", "", "Y", "none"},
        {"SET Y =&H100000000 - -", false, "modProg, ConvToNumOrString Error: 6 Overflow", "", "Y", "none"},
        {"SET Y =\"AB CD\" - -", true, "", "", "Y", "text:AB CD"},
        {"SET Y =\" - -", true, "", "", "Y", "text:"},
        {"SET Y \"AB\" - -", true, "", "", "Y", "text:\"AB\""},
        {"SET Y STAT - -", true, "", "", "Y", "text:ABCDEF"},
        {"SET Y RESP - -", true, "", "", "Y", "text:ABCDEF"},
        {"SET Y stat - -", false, "Invalid Variable stat", "", "Y", "none"},
        {"SET Y x - -", false, "Invalid Variable x", "", "Y", "none"},
        {"SET Y =5 -", false, "", "Invalid entry in the print configuration definition file", "Y", "none"},

        {"ADD X =1 Y -", true, "", "", "Y", "number:7"},
        {"ADD X =1 X -", true, "", "", "X", "number:7"},
        {"SUB X =10 Y -", true, "", "", "Y", "number:-4"},
        {"MUL X =-3 Y -", true, "", "", "Y", "number:-18"},
        {"ADD T =1 Y -", true, "", "", "Y", "number:1"},
        {"DIV =7 =2 Y -", true, "", "", "Y", "number:4"},
        {"DIV =5 =2 Y -", true, "", "", "Y", "number:2"},
        {"DIV =-7 =2 Y -", true, "", "", "Y", "number:-4"},
        {"DIV =1 =0 Y -", false, "modProg, ProcessProgLine Error: 11 Division by zero", "", "Y", "none"},
        {"ADD =2147483647 =1 Y -", false, kOverflow, "", "Y", "none"},
        {"ADD =2147483647 =-1 Y -", true, "", "", "Y", "number:2147483646"},
        {"SUB =-2147483648 =1 Y -", false, kOverflow, "", "Y", "none"},
        {"MUL =65536 =32768 Y -", false, kOverflow, "", "Y", "none"},
        {"MUL =-65536 =32768 Y -", true, "", "", "Y", "number:-2147483648"},
        {"DIV =-2147483648 =-1 Y -", false, kOverflow, "", "Y", "none"},
        // An error in any operand stops the store, also when a later operand converts cleanly.
        {"ADD Q =1 Y -", false, "Invalid Variable Q", "", "Y", "none"},
        {"ADD =1 Q X -", false, "Invalid Variable Q", "", "X", "number:6"},

        {"MASK RESP =\"*XY\" Y -", true, "", "", "Y", "text:EF"},
        {"MASK =\"*XY\" STAT Y -", true, "", "", "Y", "text:EF"},
        {"MASK STAT =12345* Y -", true, "", "", "Y", "text:ABC"},
        {"MASK STAT =1 Y -", true, "", "", "Y", "text:ABCDEF"},
        {"MASK RESP =** Y -", false, "modProg, ProcessProgLine Error: 5 Invalid procedure call or argument", "", "Y", "none"},
        {"MASK =\"12\" =\"10\" Y -", true, "", "", "Y", "text:8"},
        {"MASK =12 =10 Y -", true, "", "", "Y", "number:8"},
        {"MASK =&HFF X Y -", true, "", "", "Y", "number:6"},
        {"MASK T =\"1\" Y -", false, "modProg, ProcessProgLine Error: 13 Type mismatch", "", "Y", "none"},

        {"SHOW X =\"\" =\"\" =\"\"", true, "", "6", "X", "number:6"},
        {"SHOW X - - -", false, "Invalid Variable -", "6000", "X", "number:6"},
        {"SHOW Q =\"\" =\"\" =\"\"", false, "Invalid Variable Q", "0", "X", "number:6"},
        {"SHOW =1000 =\"\" =\"\" =\"\"", true, "", "000", "X", "number:6"},
        {"SHOW =-5 =7 =1234 T", true, "", "-57234AB", "X", "number:6"},
        {"SHOW =\"a b\" STAT \"q\" X", true, "", "a bABCDEF\"q\"6", "X", "number:6"},

        {"CLEAR - - - -", true, "", "", "X", "none"},
        {"FOO - - - -", false, "unknown PROG Command", "", "X", "number:6"},
        {"ENDW - - - -", false, "ENDW statement without valid WHILE", "", "X", "number:6"},
    };
    for (const Case& c : cases) {
        resetProgramLanguage();
        record(1) = {};
        // Each case starts from a fresh CLEAR, so variables set by earlier cases are gone.
        ASSERT_TRUE(ProcessProgLine(1, "CLEAR - - - -"));
        ASSERT_TRUE(ProcessProgLine(1, "SET X =6 - -"));
        ASSERT_TRUE(ProcessProgLine(1, "SET T =\"AB\" - -"));
        // The received text carries a trailing comment and blanks; STAT and RESP read it as
        // ABCDEF, so the comment and blanks are cut.
        record(1).RecvText = "ABCDEF 'note  ";
        console.list.items.clear();

        // For MASK, two numbers are ANDed: 12 & 10 = 8 and 6 & 0xFF = 6. Numeric texts give the
        // same value as text, while T's AB with the mask "1" fails as a type mismatch.
        EXPECT_EQ(ProcessProgLine(1, c.statement), c.ok) << c.statement;
        EXPECT_EQ(ProgErrText, c.error) << c.statement;
        // SHOW runs its four values together. A number longer than three characters shows only its
        // last three (1000 → 000, 1234 → 234). An invalid variable shows as 0 and fails the line
        // after all four values are shown (X - - - gives 6000).
        EXPECT_EQ(shown(), c.shown) << c.statement;
        EXPECT_EQ(variable(1, c.name), c.value) << c.statement;
    }
}

TEST_F(ProgramTest, StoringNeedsAClearFirstAndReadingBeforeItFindsNothing) {
    // Port 2 was never cleared, so storing fails with error 9, while reading reports an invalid
    // variable and yields 0.
    EXPECT_FALSE(ProcessProgLine(2, "SET X =5 - -"));
    EXPECT_EQ(ProgErrText, "modProg, SaveMyVal Error: 9 Subscript out of range");
    EXPECT_FALSE(ProcessProgLine(2, "ADD =1 =1 X -"));
    EXPECT_EQ(ProgErrText, "modProg, SaveMyVal Error: 9 Subscript out of range");
    EXPECT_FALSE(ProcessProgLine(2, "SHOW X =\"\" =\"\" =\"\""));
    EXPECT_EQ(ProgErrText, "Invalid Variable X");
    EXPECT_EQ(shown(), "0");

    EXPECT_TRUE(ProcessProgLine(2, "CLEAR - - - -"));
    EXPECT_TRUE(ProcessProgLine(2, "SET X =5 - -"));
    EXPECT_EQ(variable(2, "X"), "number:5");
}

TEST_F(ProgramTest, EachPortHasItsOwnVariables) {
    for (int port : {1, 2})
        ASSERT_TRUE(ProcessProgLine(port, "CLEAR - - - -"));
    ASSERT_TRUE(ProcessProgLine(1, "SET X =1 - -"));
    ASSERT_TRUE(ProcessProgLine(2, "SET X =\"two\" - -"));
    EXPECT_EQ(variable(1, "X"), "number:1");
    EXPECT_EQ(variable(2, "X"), "text:two");

    ASSERT_TRUE(ProcessProgLine(1, "CLEAR - - - -"));
    EXPECT_EQ(variable(1, "X"), "none");
    EXPECT_EQ(variable(2, "X"), "text:two");

    // Another script on the port keeps them: only CLEAR discards them.
    record(2) = {};
    EXPECT_EQ(variable(2, "X"), "text:two");

    // Ports 0 and 7 fall outside the variable table and fail with error 9.
    for (int port : {0, 7}) {
        EXPECT_FALSE(ProcessProgLine(port, "CLEAR - - - -"));
        EXPECT_EQ(ProgErrText, "modProg, ProcessProgLine Error: 9 Subscript out of range");
    }
}

TEST_F(ProgramTest, VariablesAreLimitedByMemoryOnly) {
    ASSERT_TRUE(ProcessProgLine(1, "CLEAR - - - -"));
    // The 2000 names V0 through V1999 are all distinct, so each adds one entry to port 1's table.
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(ProcessProgLine(1, "SET V" + std::to_string(i) + " =" + std::to_string(i) + " - -"));
    EXPECT_EQ(VarTable[1]->size(), 2000u);
    for (int i : {0, 999, 1999})
        EXPECT_EQ(variable(1, "V" + std::to_string(i)), "number:" + std::to_string(i));
    // Storing into an existing variable replaces it instead of adding another.
    ASSERT_TRUE(ProcessProgLine(1, "SET V7 =\"seven\" - -"));
    EXPECT_EQ(VarTable[1]->size(), 2000u);
    EXPECT_EQ(variable(1, "V7"), "text:seven");
}

TEST_F(ProgramTest, ConditionsCompareTextsByCharacterCodeAndNumbersAsSigned) {
    const ProgValue minusOne = ConvToNumOrString(1, "=-1");
    const ProgValue one = ConvToNumOrString(1, "=1");
    const ProgValue five = ConvToNumOrString(1, "=5");
    const ProgValue upperB = ConvToNumOrString(1, "=\"B\"");
    const ProgValue lowerA = ConvToNumOrString(1, "=\"a\"");
    const ProgValue accented = ConvToNumOrString(1, "=\"\xE9\"");
    const ProgValue textFive = ConvToNumOrString(1, "=\"5\"");
    const ProgValue textAbc = ConvToNumOrString(1, "=\"abc\"");
    const ProgValue zero = ConvToNumOrString(1, "=0");
    struct Case {
        ProgValue left;
        const char* op;
        ProgValue right;
        bool holds;
    };
    // Texts compare by character code taken as unsigned: byte 0xE9 (233) sorts above 'a' (97), and
    // 'B' (66) below 'a'. Any operator other than =, <>, <, >, <= and >= makes the condition
    // false, as "=>", "" and "==" show.
    const Case cases[] = {
        {minusOne, "<", one, true},       {one, ">", minusOne, true},     {one, ">=", one, true},
        {one, "<=", minusOne, false},     {one, "<>", five, true},        {five, "=", five, true},
        {lowerA, ">", upperB, true},      {upperB, "<", lowerA, true},    {accented, ">", lowerA, true},
        {lowerA, "=", lowerA, true},      {lowerA, "<>", upperB, true},
        // A text on the left compares texts (a number's text is its decimal form); a number on
        // the left compares numbers (a text's number is 0).
        {textFive, "=", five, true},      {zero, "=", textAbc, true},
        {one, "=>", one, false},          {one, "", one, false},          {one, "==", one, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CondTrue(1, c.left, c.op, c.right), c.holds)
            << c.left.Text << " " << c.op << " " << c.right.Text;

    // IF sets SkipMode only when its condition is false.
    EXPECT_TRUE(ProcessProgLine(1, "IF =3 > =2 -"));
    EXPECT_FALSE(record(1).SkipMode);
    EXPECT_TRUE(ProcessProgLine(1, "IF =1 > =2 -"));
    EXPECT_TRUE(record(1).SkipMode);
}

TEST_F(ProgramTest, ConditionsGoOnWithAnUnknownVariableAsZeroButFail) {
    ASSERT_TRUE(ProcessProgLine(1, "CLEAR - - - -"));
    // An unknown variable reads as 0 and the line fails, yet the condition still decides: 0 < 1
    // leaves skip mode off, and 0 > 1 turns it on.
    EXPECT_FALSE(ProcessProgLine(1, "IF Q < =1 -"));
    EXPECT_EQ(ProgErrText, "Invalid Variable Q");
    EXPECT_FALSE(record(1).SkipMode);
    EXPECT_FALSE(ProcessProgLine(1, "IF Q > =1 -"));
    EXPECT_TRUE(record(1).SkipMode);
}

TEST_F(ProgramTest, PrintWritesTheJoinedValuesToThePrinter) {
    auto printer = addPort(1);
    ASSERT_TRUE(ProcessProgLine(1, "CLEAR - - - -"));
    ASSERT_TRUE(ProcessProgLine(1, "SET N =1042 - -"));
    record(1).RecvText = "left over";

    // The values are joined and sent in one write, where [0A] stays four literal characters and
    // 1042 prints as 042, as in SHOW. A successful PRINT empties RecvText and shows nothing on the
    // console.
    EXPECT_TRUE(ProcessProgLine(1, "PRINT =\"Ticket \" N =\"[0A]\" =\"\""));
    EXPECT_EQ(printer->writes, std::vector<std::string>{"Ticket 042[0A]"});
    EXPECT_EQ(record(1).RecvText, "");
    EXPECT_TRUE(console.list.items.empty());

    // A failed write fails the line with ProgErrText left empty; the port's error and a processing
    // message go to the console instead.
    printer->writeSucceeds = false;
    EXPECT_FALSE(ProcessProgLine(1, "PRINT N =\"\" =\"\" =\"\""));
    EXPECT_EQ(ProgErrText, "");
    EXPECT_EQ(console.list.items, (std::vector<std::string>{"Fake port failure",
                                                            "Print Error during variable processing"}));
}

} // namespace
