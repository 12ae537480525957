/*
 * Tests ReadCommandList, which loads the [Configure] section of a command list file into
 * Descriptions and CommandTable and reports faults on a captured console. Each case writes a file
 * in a temporary folder, reads it, then checks both lists and the console text. A fault ends
 * loading but keeps the entries read before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command_list.h"
#include "tests/support/fake_status_list.h"
#include "tests/support/temp_folder.h"

namespace {

class CommandListTest : public ::testing::Test {
protected:
    // Overwrites the same cmds.ini on each call, so the cases within one test reuse one file.
    CommandList read(const std::string& text) { return ReadCommandList(folder.write("cmds.ini", text)); }

    // The console's lines run together (a long line is shown in pieces).
    std::string shown() const {
        // Joining the pieces makes the check independent of how a long line was split.
        std::string text;
        for (const std::string& piece : console.list.items)
            text += piece;
        return text;
    }

    testsupport::TempFolder folder;
    testsupport::CapturedConsole console;
};

// Twelve entries put CA10 to CA12 on two-digit keys. CA12 adds blanks around its fields and commas
// inside quotes.
TEST_F(CommandListTest, EveryLineGivesADescriptionAndItsRecord) {
    std::string text = "[QZTYPE]\r\nQZ=CMD\r\n[Configure]\r\nNumConfig=12\r\n";
    for (int i = 1; i <= 11; ++i)
        text += "CA" + std::to_string(i) + "=Command " + std::to_string(i) + ",1D 49 40 27,17\r\n";
    text += "CA12=  \"Print A, B\",  \"A, B\",  3  \r\n";
    const CommandList list = read(text);
    ASSERT_EQ(list.Descriptions.size(), 12u);
    ASSERT_EQ(list.CommandTable.size(), 12u);
    EXPECT_EQ(list.Descriptions[0], "Command 1");
    EXPECT_EQ(list.CommandTable[0].Command, "1D 49 40 27");
    EXPECT_EQ(list.CommandTable[0].InCount, "17");
    // Leading blanks go and quoted text stays whole.
    EXPECT_EQ(list.Descriptions[11], "\"Print A, B\"");
    EXPECT_EQ(list.CommandTable[11].Command, "\"A, B\"");
    EXPECT_EQ(list.CommandTable[11].InCount, "3");
    // A file without faults shows nothing on the console.
    EXPECT_TRUE(console.list.items.empty());
}

TEST_F(CommandListTest, FaultsEndTheLoadingAndKeepWhatWasListed) {
    struct Case {
        const char* what;
        std::string section;
        std::vector<std::string> descriptions;
        std::string line; // "" for none
    };
    const std::vector<Case> cases = {
        {"no section", "", {}, "Invalid Section name or number key in Configuration List File"},
        {"a four-character count", "NumConfig=1000\r\nCA1=A,1B 40,0\r\n", {},
         "Invalid Section name or number key in Configuration List File"},
        {"an empty count", "NumConfig=\r\n", {},
         "Invalid Section name or number key in Configuration List File"},
        {"a short line", "NumConfig=3\r\nCA1=First,1B 40,0\r\nCA2=Sec,\r\nCA3=Third,1B 40,0\r\n",
         {"First"}, "Error in Configuration List File"},
        {"a missing line", "NumConfig=2\r\nCA1=First,1B 40,0\r\n", {"First"},
         "Error in Configuration List File"},
        {"a description only", "NumConfig=1\r\nCA1=Just a description\r\n",
         {"Just a description"}, ""},
        {"no commands", "NumConfig=0\r\n", {}, ""},
        {"a negative count", "NumConfig=-2\r\n", {}, "Invalid count in configuration file"},
        {"a count that is no number", "NumConfig=several\r\n", {}, "Invalid count in configuration file"},
        {"a count that does not fit", "NumConfig=99999\r\n", {},
         "frmMain, DisplayConfigurationList Error: 6 Overflow"},
    };
    // An empty section in a case writes only [QZTYPE], so [Configure] is missing. The console is
    // cleared so each case sees only its own line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.list.items.clear();
        const CommandList list =
            read(c.section.empty() ? "[QZTYPE]\r\nQZ=CMD\r\n" : "[Configure]\r\n" + c.section);
        EXPECT_EQ(list.Descriptions, c.descriptions);
        // The two lists must stay the same length, even when a fault stopped loading.
        EXPECT_EQ(list.CommandTable.size(), list.Descriptions.size());
        EXPECT_EQ(shown(), c.line);
    }
    // A line with a description only has an empty command and count.
    const CommandList single = read("[Configure]\r\nNumConfig=1\r\nCA1=Just a description\r\n");
    ASSERT_EQ(single.CommandTable.size(), 1u);
    EXPECT_EQ(single.CommandTable[0].Command, "");
    EXPECT_EQ(single.CommandTable[0].InCount, "");
}

} // namespace
