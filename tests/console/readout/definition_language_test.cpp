#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/readout/definition_language.h"
#include "script/file_procedures.h"
#include "script/file_table.h"
#include "tests/console/readout/readout_fixture.h"

namespace {

// 64 bytes: 01 A0 FF at 0, 07 at 5, 02 00 at 10, 00 00 00 80 at 12, 78 56 34 12 at 16,
// "RECEIPT8" at 24, zeros elsewhere.
std::string testImage() {
    std::string image(64, '\0');
    image.replace(0, 3, "\x01\xA0\xFF");
    image[5] = '\x07';
    image[10] = '\x02';
    image.replace(12, 4, std::string("\x00\x00\x00\x80", 4));
    image.replace(16, 4, "\x78\x56\x34\x12");
    image.replace(24, 8, "RECEIPT8");
    return image;
}

// Runs `lines` as one read-out over the test image, printing on port 1.
std::vector<std::string> run(const std::vector<std::string>& lines, FakeReadOutWindow& window,
                             int saveFileNum = 0) {
    ConfigDefinitions definitions([&]() -> ConfigReadOutWindow& { return window; }, 1,
                                  saveFileNum, testImage());
    for (const std::string& line : lines)
        definitions.ProcessConfigEntry(line);
    return window.items;
}

// The list items that show `lines`: a line longer than 54 characters takes several.
std::vector<std::string> shownAs(const std::vector<std::string>& lines) {
    std::vector<std::string> items;
    for (const std::string& line : lines)
        for (size_t at = 0; at == 0 || at < line.size(); at += 54)
            items.push_back(line.empty() ? "  " : line.substr(at, 54));
    return items;
}

struct LineCase {
    std::string line;
    std::vector<std::string> items;
    const char* what;
};

TEST(ConfigDefinitionLine, EachCommandAndOperandWritesItsLine) {
    const LineCase cases[] = {
        {"VALUE,Baud rate,=9600", {"  Baud rate                  9600"}, "a number operand"},
        {"VALUE,Paper width,5", {"  Paper width                7"}, "an offset operand"},
        {"VALUE,Top margin,=-5", {"  Top margin                 -5"}, "a negative number"},
        {"VALUE,Cutter,=&H1F", {"  Cutter                     31"}, "a hexadecimal number"},
        {"value,Lower case,=1", {"  Lower case                 1"}, "the command in lower case"},
        {"VALUE,A label of thirty characters,=1", {"  A label of thirty character1"}, "a label cut to 27"},
        {"VALUE,,=3", {"                             3"}, "an empty label"},
        {"VALUE,Outside,64", {"frmConfigIn, ConvToNum Error: 9 Subscript out of range", "  Outside                    0"}, "an offset past the image"},
        {"VALUE,Before,-1", {"frmConfigIn, ConvToNum Error: 9 Subscript out of range", "  Before                     0"}, "a negative offset"},
        {"VALUE,Huge,=99999999999", {"frmConfigIn, ConvToNum Error: 6 Overflow", "  Huge                       0"}, "a number beyond 32 bits"},
        {"ADD,Sum,=2,5", {"  Sum                        9"}, "ADD"},
        {"SUB,Difference,=2,=7", {"  Difference                 -5"}, "SUB below zero"},
        {"MUL,Product,=-3,=4", {"  Product                    -12"}, "MUL"},
        {"MASK,Masked,=255,=12", {"  Masked                     12"}, "MASK"},
        {"MASK,Bit 3,5,=4", {"  Bit 3                      4"}, "MASK of an image byte"},
        {"DIV,Seven halves,=7,=2", {"  Seven halves               4"}, "DIV rounds a half to even upwards"},
        {"DIV,Five halves,=5,=2", {"  Five halves                2"}, "DIV rounds a half to even downwards"},
        {"DIV,Negative,=-7,=2", {"  Negative                   -4"}, "DIV of a negative number"},
        {"DIV,Thirds,=10,=3", {"  Thirds                     3"}, "DIV rounds to nearest"},
        {"DIV,Zero,=1,=0", {"frmConfigIn, ProcessConfigEntry Error: 11 Division by zero"}, "DIV by zero"},
        {"MUL,Too big,=65536,=65536", {"frmConfigIn, ProcessConfigEntry Error: 6 Overflow"}, "MUL overflow"},
        {"ADD,Too big,=2147483647,=1", {"frmConfigIn, ProcessConfigEntry Error: 6 Overflow"}, "ADD overflow"},
        {"DIV,Too big,=-2147483648,=-1", {"frmConfigIn, ProcessConfigEntry Error: 6 Overflow"}, "DIV overflow"},
        {"NUMB,Counter,10,=2", {"  Counter                    2"}, "NUMB over two bytes"},
        {"NUMB,Serial,16,=4", {"  Serial                     305419896"}, "NUMB little-endian over four bytes"},
        {"NUMB,Wide,16,=6", {"  Wide                       305419896"}, "NUMB with zero bytes beyond the fourth"},
        {"NUMB,Nothing,16,=0", {"  Nothing                    0"}, "NUMB of no bytes"},
        {"NUMB,Signed,12,=4", {"frmConfigIn, GetNumber Error: 6 Overflow", "  Signed                     0"}, "NUMB beyond 31 bits"},
        {"NUMB,Fifth,1,=5", {"frmConfigIn, GetNumber Error: 6 Overflow", "  Fifth                      0"}, "NUMB with a set fifth byte"},
        {"NUMB,Past end,62,=4", {"frmConfigIn, GetNumber Error: 9 Subscript out of range", "  Past end                   0"}, "NUMB running past the image"},
        {"NUMB,Far past,2147483647,=2", {"frmConfigIn, GetNumber Error: 9 Subscript out of range", "  Far past                   0"}, "NUMB at the largest offset"},
        {"TEXT,Model,24,=8", {"  Model                      RECEIPT8"}, "TEXT"},
        {"TEXT,Empty,20,=0", {"  Empty                      "}, "TEXT of no characters"},
        {"TEXT,Past end,60,=8", {"frmConfigIn, ProcessConfigEntry Error: 9 Subscript out of range"}, "TEXT past the image"},
        {"TEXT,Huge,1,=2147483647", {"frmConfigIn, ProcessConfigEntry Error: 9 Subscript out of range"}, "TEXT of a huge count"},
        {"HEX,Options,0,=3", {"  Options                    01 A0 FF "}, "HEX"},
        {"HEX,None,0,=0", {"  None                       "}, "HEX of no bytes"},
        {"HEX,Past end,62,=3", {"frmConfigIn, GetHexString Error: 9 Subscript out of range", "  Past end                   "}, "HEX past the image"},
        {"COND=,Equal,5,=7,yes", {"  Equal                      yes"}, "COND= true"},
        {"COND=,Equal,5,=8,yes", {}, "COND= false"},
        {"COND<>,Differs,5,=8,yes", {"  Differs                    yes"}, "COND<> true"},
        {"COND<>,Differs,5,=7,yes", {}, "COND<> false"},
        {"COND<,Below,=-1,=0,yes", {"  Below                      yes"}, "COND< true"},
        {"COND<,Below,=0,=0,yes", {}, "COND< false"},
        {"COND>,Set,5,=0,yes", {"  Set                        yes"}, "COND> true"},
        {"COND>,Set,40,=0,yes", {}, "COND> false"},
        {"COND=,No text,=1,=1", {"  No text                    0"}, "a true condition without text"},
        {"COND=,Both bad,99,-4,yes", {"frmConfigIn, ConvToNum Error: 9 Subscript out of range", "frmConfigIn, ConvToNum Error: 9 Subscript out of range", "  Both bad                   yes"}, "both operands outside, both counting 0"},
        {"MSG,Printer settings", {"Printer settings"}, "MSG"},
        {"MSG", {"  "}, "MSG without text"},
        {"MSG,\"Quoted, with comma\"", {"\"Quoted, with comma\""}, "MSG with a quoted label"},
        {"FORMAT,1B 40", {}, "FORMAT without Print"},
        {"NOP,Anything,1,2,3", {}, "NOP"},
        {"CLEAR", {}, "CLEAR"},
        {"PRINT,Label,1", {"unknown Command in print configuration file"}, "an unknown command"},
        {"", {"unknown Command in print configuration file"}, "an empty line"},
    };
    for (const LineCase& c : cases) {
        FakeReadOutWindow window;
        EXPECT_EQ(run({c.line}, window), shownAs(c.items)) << c.what << ": " << c.line;
    }
}

TEST(ConfigDefinitionLine, VariablesCarryResultsToLaterLines) {
    FakeReadOutWindow window;
    const std::vector<std::string> items = run(
        {
            "NUMB,[speed,10,=2",                // 2, stored and not shown
            "COND=,Baud rate,[speed,=1,9600",   // false
            "COND=,Baud rate,[speed,=2,115200", // true
            "VALUE,Never set,[nothing",
            "VALUE,Other case,[SPEED",           // names keep their case
            "ADD,[speed,[speed,=40",             // the same variable set again
            "VALUE,Second value,[speed",
            "COND=,[fixed,=1,=1,=77",            // a stored text counts as an operand
            "VALUE,Stored text,[fixed",
            "VALUE,[speed,=5",                   // a "[" label of VALUE is printed, not stored
            "VALUE,After VALUE,[speed",
            "CLEAR",
            "VALUE,After CLEAR,[speed",
        },
        window);
    EXPECT_EQ(items, (std::vector<std::string>{
                         "  Baud rate                  115200",
                         "  Never set                  0",
                         "  Other case                 0",
                         "  Second value               42",
                         "  Stored text                77",
                         "  [speed                     5",
                         "  After VALUE                42",
                         "  After CLEAR                0",
                     }));
}

// A long value runs over into further list items; the list keeps its 999 newest items.
TEST(ConfigDefinitionLine, LongLinesAreShownInPiecesAndTheListIsBounded) {
    FakeReadOutWindow window;
    run({"MSG," + std::string(54, 'a') + std::string(54, 'b') + "c"}, window);
    EXPECT_EQ(window.items, (std::vector<std::string>{std::string(54, 'a'), std::string(54, 'b'),
                                                      "c"}));
    EXPECT_EQ(window.selected, -1);

    std::vector<std::string> lines;
    for (int n = 1; n <= 1001; ++n)
        lines.push_back("MSG,line " + std::to_string(n));
    window.items.clear();
    run(lines, window);
    ASSERT_EQ(window.items.size(), 999u);
    EXPECT_EQ(window.items.front(), "line 3");
    EXPECT_EQ(window.items.back(), "line 1001");
}

class ConfigDefinitionOutput : public ReadOutTest {};

TEST_F(ConfigDefinitionOutput, PrintSendsEachLineAndFormatsToThePrinter) {
    auto port = addPort(1);
    window.print = true;
    run({"MSG,Settings", "FORMAT,1B 21 08", "VALUE,Baud rate,=9600", "FORMAT,\"[1B 40]\"",
         "FORMAT,1B ZZ"},
        window);
    EXPECT_EQ(port->writes, (std::vector<std::string>{
                                "Settings\n",
                                "\x1b\x21\x08",
                                "  Baud rate                  9600\n",
                                "\x1b\x40\n",
                            }));
    EXPECT_EQ(window.items, (std::vector<std::string>{"Settings",
                                                      "  Baud rate                  9600",
                                                      "Invalid hex character"}));
}

TEST_F(ConfigDefinitionOutput, FailedSendsAreReportedAndTheLineStillShows) {
    auto port = addPort(1);
    port->writeSucceeds = false;
    port->failureText = "Write failed";
    window.print = true;
    run({"VALUE,Baud rate,=9600", "FORMAT,1B 40"}, window);
    EXPECT_EQ(window.items, (std::vector<std::string>{"  Baud rate                  9600",
                                                      "Error printing configuration line",
                                                      "Error sending format to printer"}));
    EXPECT_EQ(console.list.items, (std::vector<std::string>{"Write failed", "Write failed"}));
}

TEST_F(ConfigDefinitionOutput, SaveWritesLinesOnlyIntoAnOpenSaveFileWhileTicked) {
    ASSERT_TRUE(OpenFile(home.file("out.txt"), kTextAppend));
    const int saveFile = FileNum;
    window.save = true;
    ConfigDefinitions definitions([&]() -> ConfigReadOutWindow& { return window; }, 1, saveFile,
                                  testImage());
    definitions.ProcessConfigEntry("MSG,First");
    window.save = false;
    definitions.ProcessConfigEntry("MSG,Not saved");
    window.save = true;
    definitions.ProcessConfigEntry("VALUE,Byte 5,5");
    CloseFile(saveFile);
    EXPECT_EQ(testsupport::TempFolder::read(home.file("out.txt")),
              "First\r\n  Byte 5                     7\r\n");

    // Save ticked without a file opened for the read-out: shown, nothing else.
    window.items.clear();
    run({"MSG,Shown only"}, window, 0);
    EXPECT_EQ(window.items, std::vector<std::string>{"Shown only"});
}

} // namespace
