/*
 * Tests ConfigDefinitions, which runs read-out definition lines one at a time against a 64-byte
 * image and shows the results as items in a fake read-out window. When the window's print and save
 * flags are set, it also sends lines to port 1 or writes them to an open save file. The run helper
 * feeds lines to a single ConfigDefinitions and returns the window's items, and shownAs splits the
 * expected lines the way the window does. A failure shows as an item "frmConfigIn, <procedure>
 * Error: <number> <text>", and an operand that fails counts as 0.
 */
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
    // All bytes start at zero, so any offset not set below reads 0.
    std::string image(64, '\0');
    image.replace(0, 3, "\x01\xA0\xFF");
    image[5] = '\x07';
    image[10] = '\x02';
    // The length 4 is given explicitly because this literal begins with NUL bytes, which would
    // otherwise end it at once.
    image.replace(12, 4, std::string("\x00\x00\x00\x80", 4));
    // Read little-endian as four bytes, this gives 0x12345678 = 305419896, the value the NUMB
    // cases expect.
    image.replace(16, 4, "\x78\x56\x34\x12");
    image.replace(24, 8, "RECEIPT8");
    return image;
}

// Runs `lines` as one read-out over the test image, printing on port 1.
std::vector<std::string> run(const std::vector<std::string>& lines, FakeReadOutWindow& window,
                             int saveFileNum = 0) {
    // The window is reached through a callback that returns the reference; output goes to port 1,
    // and a saveFileNum of 0 means no save file.
    ConfigDefinitions definitions([&]() -> ConfigReadOutWindow& { return window; }, 1,
                                  saveFileNum, testImage());
    // All lines run in order on the same ConfigDefinitions, so variables set by one line reach the
    // lines after it.
    for (const std::string& line : lines)
        definitions.ProcessConfigEntry(line);
    return window.items;
}

// The list items that show `lines`: a line longer than 54 characters takes several.
std::vector<std::string> shownAs(const std::vector<std::string>& lines) {
    std::vector<std::string> items;
    // The at == 0 test makes an empty line still give one item, which shows as two spaces; a
    // 120-character line gives pieces starting at 0, 54 and 108.
    for (const std::string& line : lines)
        for (size_t at = 0; at == 0 || at < line.size(); at += 54)
            items.push_back(line.empty() ? "  " : line.substr(at, 54));
    return items;
}

// One table row: the definition line, a description printed on failure, and the lines it should
// show before they are split.
struct LineCase {
    std::string line;
    const char* what;
    std::vector<std::string> items;
};

TEST(ConfigDefinitionLine, EachCommandAndOperandWritesItsLine) {
    // A shown value is two spaces, then the label padded or cut to 27 characters, then the value;
    // for example, "Baud rate" (9 characters) is followed by 18 spaces. A bare operand is an
    // offset that reads one image byte, so 5 reads 7, while "=" gives a literal. DIV rounds halves
    // to even: 3.5 gives 4, 2.5 gives 2 and -3.5 gives -4. NUMB at 12 reads 00 00 00 80, which is
    // 0x80000000 and beyond 31 bits, so it overflows. NUMB at 1 over 5 bytes reaches the 07 at
    // offset 5, a set fifth byte.
    const LineCase cases[] = {
        {"VALUE,Baud rate,=9600", "a number operand", {"  Baud rate                  9600"}},
        {"VALUE,Paper width,5", "an offset operand", {"  Paper width                7"}},
        {"VALUE,Top margin,=-5", "a negative number", {"  Top margin                 -5"}},
        {"VALUE,Cutter,=&H1F", "a hexadecimal number", {"  Cutter                     31"}},
        {"value,Lower case,=1", "the command in lower case", {"  Lower case                 1"}},
        {"VALUE,A label of thirty characters,=1", "a label cut to 27",
         {"  A label of thirty character1"}},
        {"VALUE,,=3", "an empty label", {"                             3"}},
        {"VALUE,Outside,64", "an offset past the image",
         {"frmConfigIn, ConvToNum Error: 9 Subscript out of range",
          "  Outside                    0"}},
        {"VALUE,Before,-1", "a negative offset",
         {"frmConfigIn, ConvToNum Error: 9 Subscript out of range",
          "  Before                     0"}},
        {"VALUE,Huge,=99999999999", "a number beyond 32 bits",
         {"frmConfigIn, ConvToNum Error: 6 Overflow", "  Huge                       0"}},
        {"ADD,Sum,=2,5", "ADD", {"  Sum                        9"}},
        {"SUB,Difference,=2,=7", "SUB below zero", {"  Difference                 -5"}},
        {"MUL,Product,=-3,=4", "MUL", {"  Product                    -12"}},
        {"MASK,Masked,=255,=12", "MASK", {"  Masked                     12"}},
        {"MASK,Bit 3,5,=4", "MASK of an image byte", {"  Bit 3                      4"}},
        {"DIV,Seven halves,=7,=2", "DIV rounds a half to even upwards",
         {"  Seven halves               4"}},
        {"DIV,Five halves,=5,=2", "DIV rounds a half to even downwards",
         {"  Five halves                2"}},
        {"DIV,Negative,=-7,=2", "DIV of a negative number", {"  Negative                   -4"}},
        {"DIV,Thirds,=10,=3", "DIV rounds to nearest", {"  Thirds                     3"}},
        {"DIV,Zero,=1,=0", "DIV by zero",
         {"frmConfigIn, ProcessConfigEntry Error: 11 Division by zero"}},
        {"MUL,Too big,=65536,=65536", "MUL overflow",
         {"frmConfigIn, ProcessConfigEntry Error: 6 Overflow"}},
        {"ADD,Too big,=2147483647,=1", "ADD overflow",
         {"frmConfigIn, ProcessConfigEntry Error: 6 Overflow"}},
        {"DIV,Too big,=-2147483648,=-1", "DIV overflow",
         {"frmConfigIn, ProcessConfigEntry Error: 6 Overflow"}},
        {"NUMB,Counter,10,=2", "NUMB over two bytes", {"  Counter                    2"}},
        {"NUMB,Serial,16,=4", "NUMB little-endian over four bytes",
         {"  Serial                     305419896"}},
        {"NUMB,Wide,16,=6", "NUMB with zero bytes beyond the fourth",
         {"  Wide                       305419896"}},
        {"NUMB,Nothing,16,=0", "NUMB of no bytes", {"  Nothing                    0"}},
        {"NUMB,Signed,12,=4", "NUMB beyond 31 bits",
         {"frmConfigIn, GetNumber Error: 6 Overflow", "  Signed                     0"}},
        {"NUMB,Fifth,1,=5", "NUMB with a set fifth byte",
         {"frmConfigIn, GetNumber Error: 6 Overflow", "  Fifth                      0"}},
        {"NUMB,Past end,62,=4", "NUMB running past the image",
         {"frmConfigIn, GetNumber Error: 9 Subscript out of range",
          "  Past end                   0"}},
        {"NUMB,Far past,2147483647,=2", "NUMB at the largest offset",
         {"frmConfigIn, GetNumber Error: 9 Subscript out of range",
          "  Far past                   0"}},
        {"TEXT,Model,24,=8", "TEXT", {"  Model                      RECEIPT8"}},
        {"TEXT,Empty,20,=0", "TEXT of no characters", {"  Empty                      "}},
        {"TEXT,Past end,60,=8", "TEXT past the image",
         {"frmConfigIn, ProcessConfigEntry Error: 9 Subscript out of range"}},
        {"TEXT,Huge,1,=2147483647", "TEXT of a huge count",
         {"frmConfigIn, ProcessConfigEntry Error: 9 Subscript out of range"}},
        {"HEX,Options,0,=3", "HEX", {"  Options                    01 A0 FF "}},
        {"HEX,None,0,=0", "HEX of no bytes", {"  None                       "}},
        {"HEX,Past end,62,=3", "HEX past the image",
         {"frmConfigIn, GetHexString Error: 9 Subscript out of range",
          "  Past end                   "}},
        {"COND=,Equal,5,=7,yes", "COND= true", {"  Equal                      yes"}},
        {"COND=,Equal,5,=8,yes", "COND= false", {}},
        {"COND<>,Differs,5,=8,yes", "COND<> true", {"  Differs                    yes"}},
        {"COND<>,Differs,5,=7,yes", "COND<> false", {}},
        {"COND<,Below,=-1,=0,yes", "COND< true", {"  Below                      yes"}},
        {"COND<,Below,=0,=0,yes", "COND< false", {}},
        {"COND>,Set,5,=0,yes", "COND> true", {"  Set                        yes"}},
        {"COND>,Set,40,=0,yes", "COND> false", {}},
        {"COND=,No text,=1,=1", "a true condition without text",
         {"  No text                    0"}},
        {"COND=,Both bad,99,-4,yes", "both operands outside, both counting 0",
         {"frmConfigIn, ConvToNum Error: 9 Subscript out of range",
          "frmConfigIn, ConvToNum Error: 9 Subscript out of range",
          "  Both bad                   yes"}},
        {"MSG,Printer settings", "MSG", {"Printer settings"}},
        {"MSG", "MSG without text", {"  "}},
        {"MSG,\"Quoted, with comma\"", "MSG with a quoted label", {"\"Quoted, with comma\""}},
        {"FORMAT,1B 40", "FORMAT without Print", {}},
        {"NOP,Anything,1,2,3", "NOP", {}},
        {"CLEAR", "CLEAR", {}},
        {"PRINT,Label,1", "an unknown command", {"unknown Command in print configuration file"}},
        {"", "an empty line", {"unknown Command in print configuration file"}},
    };
    // Each case gets a fresh window, so no items or variables carry from one case into the next.
    for (const LineCase& c : cases) {
        FakeReadOutWindow window;
        // Arithmetic errors such as overflow and division by zero show only the error, while a
        // failing operand shows the error and then the line with 0.
        EXPECT_EQ(run({c.line}, window), shownAs(c.items)) << c.what << ": " << c.line;
    }
}

TEST(ConfigDefinitionLine, VariablesCarryResultsToLaterLines) {
    FakeReadOutWindow window;
    // A label starting with "[" on a computing command stores the result instead of showing it.
    // Here speed is NUMB at offset 10 over two bytes (02 00), which is 2, and ADD then makes it 2
    // + 40 = 42. Unset names read 0, and names keep their case.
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
    // VALUE prints a "[" label rather than storing under it, so speed stays 42 until CLEAR drops
    // it to 0.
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
    // This is a 163-character MSG text, which splits at 54 characters into 54 a's, 54 b's and "c".
    run({"MSG," + std::string(54, 'a') + std::string(54, 'b') + "c"}, window);
    EXPECT_EQ(window.items, (std::vector<std::string>{std::string(54, 'a'), std::string(54, 'b'),
                                                      "c"}));
    // After showing, the window is expected to have no item selected (-1).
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
    // With print ticked, each shown line is also sent to port 1.
    window.print = true;
    run({"MSG,Settings", "FORMAT,1B 21 08", "VALUE,Baud rate,=9600", "FORMAT,\"[1B 40]\"",
         "FORMAT,1B ZZ"},
        window);
    // Shown lines are sent with "\n" appended, and FORMAT hex bytes are sent raw. The quoted form
    // is sent with a newline, and "1B ZZ" sends nothing and shows "Invalid hex character" instead.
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
    // Every write fails. Each failure adds its own window item after the line, and the port's
    // failure text goes to the console list once per failed send.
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
    // The number of the file just opened is read from FileNum after OpenFile succeeds.
    const int saveFile = FileNum;
    window.save = true;
    ConfigDefinitions definitions([&]() -> ConfigReadOutWindow& { return window; }, 1, saveFile,
                                  testImage());
    // Only the lines processed while window.save is true reach the file, each ended with CRLF;
    // "Not saved" is skipped.
    definitions.ProcessConfigEntry("MSG,First");
    window.save = false;
    definitions.ProcessConfigEntry("MSG,Not saved");
    window.save = true;
    definitions.ProcessConfigEntry("VALUE,Byte 5,5");
    // The file is closed before its contents are read back.
    CloseFile(saveFile);
    EXPECT_EQ(testsupport::TempFolder::read(home.file("out.txt")),
              "First\r\n  Byte 5                     7\r\n");

    // Save ticked without a file opened for the read-out: shown, nothing else.
    window.items.clear();
    // A save file number of 0 with save ticked means the line is only shown.
    run({"MSG,Shown only"}, window, 0);
    EXPECT_EQ(window.items, std::vector<std::string>{"Shown only"});
}

} // namespace
