/*
 * Checks how the [KWPRINTER] page settings and the command list file are read, on files written
 * into the fixture's own home folder. The KwTest fixture points PELCOR_HOME at that folder, so
 * SuPrinters.ini and list files land there. Each table-driven test writes a file, clears the
 * captured page lines, reads it again, and compares the fields it got and the lines a page would
 * show. Command lists are checked for their section and count key, the parsing of each entry, the
 * stop at the first bad entry, the two path forms and a count too large for sixteen bits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command_list_file.h"
#include "console/kw_printer_file.h"
#include "platform/runtime_error.h"
#include "tests/console/kw_fixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST_F(KwTest, PageSettingsComeFromTheSectionInOrderAndTheFirstFaultEndsThem) {
    struct Case {
        std::string section; // the lines of [KWPRINTER]
        bool frameHidden;
        bool promptOn;
        bool logo;
        Lines shown;
    };
    // An empty section leaves the defaults (frame shown, prompt on, no logo) and shows one fault.
    // "hide" and "Hide it" both hide the frame, while only "Disabled" turns the prompt off and
    // "DISABL" leaves it on. NUMDISP=NONE ends the read before the valid LOGO line, so no logo is
    // set. The last three cases each lack one LOGO field and get that field's own message.
    const std::vector<Case> cases = {
        {"", false, true, false, {"Invalid line in printer configuration file"}},
        {"USBFRAME=hide\r\nUSBPROMPT=Disabled\r\nNUMDISP=1\r\nLOGO=logo.bmp,1500,3000\r\n",
         true, false, true, {}},
        {"USBFRAME=Hide it\r\nUSBPROMPT=DISABL\r\nNUMDISP=1\r\n", true, true, false,
         {"No Logo File Defined"}},
        {"USBFRAME=NONE\r\nUSBPROMPT=NONE\r\nNUMDISP=NONE\r\nLOGO=logo.bmp,1,1\r\n", false, true,
         false, {"Invalid line in printer configuration file"}},
        {"NUMDISP=2\r\nLOGO=,\r\n", false, true, false,
         {"Missing or Invalid Logo file name in configuration file"}},
        {"NUMDISP=2\r\nLOGO=logo.bmp\r\n", false, true, false,
         {"Missing or Invalid Logo height in configuration file"}},
        {"NUMDISP=2\r\nLOGO=logo.bmp, 100\r\n", false, true, false,
         {"Missing or Invalid Logo width in configuration file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // The header is prepended on each pass and the file is rewritten, so every case reads only
        // its own section.
        writeSuPrinters("[KWPRINTER]\r\n" + c.section);
        // Clearing the lines keeps one read's messages from mixing with the next.
        lines.clear();
        const KwPageSettings settings = ReadKwPageSettings(kKwPrinterSection, pageLine());
        EXPECT_EQ(settings.usbFrameHidden, c.frameHidden);
        EXPECT_EQ(settings.usbPromptOn, c.promptOn);
        EXPECT_EQ(settings.logo.has_value(), c.logo);
        EXPECT_EQ(lines, c.shown);
    }
    // The path keeps its backslash as written, the height keeps its fraction, and the width
    // "3000x" reads as 3000.
    writeSuPrinters("[KWPRINTER]\r\nNUMDISP=1\r\nLOGO=art\\logo.bmp, 1500.4, 3000x\r\n");
    const KwPageSettings settings = ReadKwPageSettings(kKwPrinterSection, pageLine());
    ASSERT_TRUE(settings.logo);
    EXPECT_EQ(settings.logo->file, "art\\logo.bmp");
    EXPECT_DOUBLE_EQ(settings.logo->heightTwips, 1500.4);
    EXPECT_DOUBLE_EQ(settings.logo->widthTwips, 3000);
}

TEST_F(KwTest, ACommandListReadsItsCountOfEntriesAndStopsAtAFault) {
    // The count comes from the first field, so ", commands" is ignored. Entry i carries the
    // command "1D 49 " plus 40+i and the in-count i; for i = 12 that is "1D 49 52" and "12".
    std::string twelve = "[Configure]\r\nNumConfig=12, commands\r\n";
    for (int i = 1; i <= 12; ++i)
        twelve += "CA" + std::to_string(i) + "=Entry " + std::to_string(i) + ", 1D 49 " +
                  std::to_string(40 + i) + ", " + std::to_string(i) + "\r\n";
    struct Case {
        std::string file;
        bool complete;
        size_t tableSize;
        Lines descriptions;
        Lines shown;
    };
    // The bad CA2 entry ends the read with false, after the table was already sized to the count
    // of 3 but only "First" was stored. A count of 0 is complete and empty. An entry with only a
    // description is allowed, and a quoted command keeps its inner comma.
    const std::vector<Case> cases = {
        {"[Other]\r\nNumConfig=1\r\n", false, 0, {},
         {"Invalid Section name or number key in Configuration List File"}},
        // A count of four characters reads like the default "NONE".
        {"[Configure]\r\nNumConfig=1000\r\n", false, 0, {},
         {"Invalid Section name or number key in Configuration List File"}},
        {"[Configure]\r\nNumConfig=3\r\nCA1=First,1B 40,0\r\nCA2=abcd\r\nCA3=Third,1B 40,0\r\n",
         false, 3, {"First"}, {"Error in Configuration List File"}},
        {"[Configure]\r\nNumConfig=0\r\n", true, 0, {}, {}},
        {"[Configure]\r\nNumConfig=2\r\nCA1=Only a description\r\n"
         "CA2=Greeting, \"Hi, there\",0\r\n",
         true, 2, {"Only a description", "Greeting"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = home.write("list.ini", c.file);
        lines.clear();
        // A fresh list for each case, so no entries from the previous read are counted.
        CommandListFile list;
        EXPECT_EQ(list.Read(path, pageLine()), c.complete);
        EXPECT_EQ(list.Commands.size(), c.tableSize);
        EXPECT_EQ(list.Descriptions, c.descriptions);
        EXPECT_EQ(lines, c.shown);
    }

    CommandListFile list;
    EXPECT_TRUE(list.Read(home.write("list.ini", "[Configure]\r\nNumConfig=2\r\n"
                                                 "CA1=Only a description\r\n"
                                                 "CA2=Greeting, \"Hi, there\",0\r\n"),
                          pageLine()));
    // The description-only entry has empty command and in-count fields, and the quoted command
    // keeps its quotes.
    EXPECT_EQ(list.Commands[0].Command, "");
    EXPECT_EQ(list.Commands[0].InCount, "");
    EXPECT_EQ(list.Commands[1].Command, "\"Hi, there\"");
    EXPECT_EQ(list.Commands[1].InCount, "0");

    // The same list read again holds 12 entries, not 14, so a read replaces what an earlier read
    // stored.
    ASSERT_TRUE(list.Read(home.write("list.ini", twelve), pageLine()));
    ASSERT_EQ(list.Descriptions.size(), 12u);
    EXPECT_EQ(list.Descriptions[11], "Entry 12");
    EXPECT_EQ(list.Commands[11].Command, "1D 49 52");
    EXPECT_EQ(list.Commands[11].InCount, "12");

    // A stored path in its Windows form, and a missing file.
    ConfigListFile = home.path() + "\\list.ini";
    // A path built with a backslash separator still opens. A missing file makes Read return false,
    // not raise an error.
    EXPECT_TRUE(list.Read(ConfigListFile, pageLine()));
    EXPECT_FALSE(list.Read(home.path() + "\\missing.ini", pageLine()));
}

// A count of 40000 is above 32767, so the read raises kOverflow.
TEST_F(KwTest, ACommandCountBeyondSixteenBitsIsARunTimeError) {
    CommandListFile list;
    const std::string path = home.write("list.ini", "[Configure]\r\nNumConfig=40000\r\n");
    try {
        list.Read(path, pageLine());
        // Reached only when Read returns instead of throwing.
        ADD_FAILURE() << "no error raised";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.number(), platform::kOverflow);
    }
    // The error comes before any entry is stored, so the table is still empty.
    EXPECT_TRUE(list.Commands.empty());
}

} // namespace
