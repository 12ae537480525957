/*
 * Tests how a printers file is read into a panel of printers and their sub-function entries, how
 * typed ini files and folder file types are recognised, and where the printer buttons go.
 * LoadPrintersFile reads the [Printers] section: NumButtons gives a count and the printer names,
 * each printer line an entry count and entry names, and each entry line a label, frame caption,
 * path, file type and picture. The picture loader is handed each entry's index and resolved
 * picture; the fixture's loader throws for broken.bmp. Faults are written to the captured console,
 * and a printer with any fault is left out together with its entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/printer_entry.h"
#include "console/printer_file.h"
#include "console/printer_panel_layout.h"
#include "platform/paths.h"
#include "platform/runtime_error.h"
#include "tests/support/fake_status_list.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

// Printers files read from a program folder of their own; pictures are "loaded" by a loader that
// records them and refuses the names it is told to.
class PrinterFileTest : public ::testing::Test {
protected:
    PrinterFileTest() { platform::Paths::setProgramName("pelcor"); }

    // The default name begins with a backslash, which the loader takes as relative to the program
    // folder. Each call rewrites the file and clears the recorded pictures.
    PrinterPanelFile load(const std::string& text, const std::string& name = "\\SUPrinters.ini") {
        home.write("SUPrinters.ini", text);
        pictures.clear();
        return LoadPrintersFile(name, [this](int entry, const std::string& file) {
            if (file.ends_with("broken.bmp"))
                throw platform::RuntimeError(platform::kFileNotFound);
            pictures.push_back(std::to_string(entry) + " " + file);
        });
    }

    static std::vector<std::string> captions(const PrinterPanelFile& panel) {
        std::vector<std::string> names;
        for (const auto& printer : panel.Printers)
            names.push_back(printer.Caption);
        return names;
    }

    testsupport::TempFolder home;
    testsupport::ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
    testsupport::CapturedConsole console;
    std::vector<std::string> pictures;
};

TEST_F(PrinterFileTest, PrintersAndTheirSubFunctionsAreReadInFileOrder) {
    const PrinterPanelFile panel = load(
        "[Printers]\r\n"
        "NumButtons=2,M410,P440\r\n"
        "M410=2,M410Cmd,M410Scripts\r\n"
        "P440=1,P440Demo\r\n"
        "M410Cmd=Commands, Configuration Command Selection, cmds\\m410.ini, , cmd.bmp\r\n"
        "M410Scripts=\"Scripts, all\",Script Selection,scripts,PB?,pics\\a,b.bmp\r\n"
        "P440Demo=Demo,Receipt,C:\\demo\\p440.ini,,/pictures/demo.bmp\r\n");
    ASSERT_EQ(captions(panel), (std::vector<std::string>{"M410", "P440"}));
    // Entries form one flat list; each printer holds its first index into it and a count, here 0
    // and 2, then 2 and 1.
    EXPECT_EQ(panel.Printers[0].FirstEntry, 0);
    EXPECT_EQ(panel.Printers[0].EntryCount, 2);
    EXPECT_EQ(panel.Printers[1].FirstEntry, 2);
    EXPECT_EQ(panel.Printers[1].EntryCount, 1);
    EXPECT_TRUE(console.list.items.empty());

    ASSERT_EQ(panel.Entries.size(), 3u);
    const PrinterEntry& cmd = panel.Entries[0];
    EXPECT_EQ(cmd.Label, "Commands");
    EXPECT_EQ(cmd.FrameCaption, "Configuration Command Selection");
    // A relative path is taken from the program folder, its backslashes turned into host
    // separators.
    EXPECT_EQ(platform::Paths::toHost(cmd.Path), home.file("cmds/m410.ini"));
    EXPECT_EQ(cmd.BrowsePath, cmd.Path);
    EXPECT_EQ(cmd.FileType, "");
    // A quoted field stays whole; the picture is the rest of the line, commas included.
    EXPECT_EQ(panel.Entries[1].Label, "\"Scripts, all\"");
    EXPECT_EQ(panel.Entries[1].FileType, "PB?");
    EXPECT_EQ(panel.Entries[1].Picture, home.file("pics/a,b.bmp"));
    // A path with a drive letter, or a host path, is complete already.
    EXPECT_EQ(panel.Entries[2].Path, "C:\\demo\\p440.ini");
    EXPECT_EQ(panel.Entries[2].Picture, "/pictures/demo.bmp");
    // The loader is called once per entry, in entry order, with the picture already resolved.
    EXPECT_EQ(pictures, (std::vector<std::string>{"0 " + home.file("cmd.bmp"),
                                                  "1 " + home.file("pics/a,b.bmp"),
                                                  "2 /pictures/demo.bmp"}));
}

TEST_F(PrinterFileTest, FaultsAreShownAndAPrinterWithAFaultIsLeftOutWhole) {
    const std::string entries = "Cmd=Commands,Commands,cmds.ini,,cmd.bmp\r\n"
                                "Broken=Broken,Broken,x.ini,,broken.bmp\r\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> printers;
        std::vector<std::string> lines;
    };
    // Across the cases: a NumButtons value under four characters rejects the whole file, a missing
    // printer line lets the next name take its place, a missing entry line or picture drops just
    // that printer, extra names are ignored, a missing name is reported per gap, and an eleventh
    // printer ends the read with ten kept.
    const std::vector<Case> cases = {
        {"no printers file", "", {}, {"Invalid printer configuration file"}},
        {"a count of three characters", "[Printers]\r\nNumButtons=1,A\r\nA=1,Cmd\r\n" + entries, {},
         {"Invalid printer configuration file"}},
        {"a count of four characters", "[Printers]\r\nNumButtons=1,AB\r\nAB=1,Cmd\r\n" + entries,
         {"AB"}, {}},
        {"a printer line missing: the next printer takes its place",
         "[Printers]\r\nNumButtons=3,A,Gone,C\r\nA=1,Cmd\r\nC=1,Cmd\r\n" + entries, {"A", "C"},
         {"Invalid line in printer configuration file"}},
        {"an entry line missing",
         "[Printers]\r\nNumButtons=2,A,B\r\nA=2,Cmd,Nowhere\r\nB=1,Cmd\r\n" + entries, {"B"},
         {"Invalid line in printer configuration file"}},
        {"a picture that cannot be loaded",
         "[Printers]\r\nNumButtons=2,A,B\r\nA=2,Cmd,Broken\r\nB=1,Cmd\r\n" + entries, {"B"},
         {"frmMain, ProcessPrinter Error: 53 File not found"}},
        {"more names than the count", "[Printers]\r\nNumButtons=1,A,B\r\nA=1,Cmd\r\nB=1,Cmd\r\n" + entries,
         {"A"}, {}},
        {"fewer names than the count", "[Printers]\r\nNumButtons=2,Alpha\r\nAlpha=1,Cmd\r\n" + entries,
         {"Alpha"}, {"Invalid line in printer configuration file"}},
        {"a count that does not fit", "[Printers]\r\nNumButtons=40000,A\r\nA=1,Cmd\r\n" + entries,
         {}, {"frmMain, LoadPrinters Error: 6 Overflow"}},
        // A name missing from a list is no key, even when the file has a key of empty name.
        {"fewer entry names than the count",
         "[Printers]\r\nNumButtons=3,A,B\r\nA=1,Cmd\r\nB=32767,Cmd\r\n=1,Cmd\r\n" + entries, {"A"},
         {"Invalid line in printer configuration file", "Invalid line in printer configuration file"}},
        {"eleven printers",
         "[Printers]\r\nNumButtons=11,P,P,P,P,P,P,P,P,P,P,Q\r\nP=1,Cmd\r\nQ=1,Cmd\r\n" + entries,
         {"P", "P", "P", "P", "P", "P", "P", "P", "P", "P"},
         {"frmMain, ProcessPrinter Error: 9 Subscript out of range"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.list.items.clear();
        const PrinterPanelFile panel = load(c.text);
        EXPECT_EQ(captions(panel), c.printers);
        EXPECT_EQ(console.list.items, c.lines);
        // The entries are exactly those of the printers that were read.
        size_t entryCount = 0;
        // Each printer's first entry equals the total of the counts before it, and the list holds
        // no more than that total, so a printer left out leaves no entries behind.
        for (const auto& printer : panel.Printers) {
            EXPECT_EQ(printer.FirstEntry, static_cast<int>(entryCount));
            entryCount += static_cast<size_t>(printer.EntryCount);
        }
        EXPECT_EQ(panel.Entries.size(), entryCount);
    }
}

TEST_F(PrinterFileTest, AFileOfAnotherNameIsTakenFromTheProgramFolderOrAsGiven) {
    home.write("more/Other.ini", "[Printers]\r\nNumButtons=1,Other\r\nOther=1,Entry\r\n"
                                 "Entry=Label,Frame,sub,TXT,pic.bmp\r\n");
    // A relative name is found under the program folder, a host path is used as given; either way
    // the entry's path and picture are resolved against the folder of the printers file itself.
    for (const std::string& name : {std::string("more\\Other.ini"), home.file("more/Other.ini")}) {
        SCOPED_TRACE(name);
        const PrinterPanelFile panel = LoadPrintersFile(name, [](int, const std::string&) {});
        ASSERT_EQ(panel.Entries.size(), 1u);
        EXPECT_EQ(platform::Paths::toHost(panel.Entries[0].Path), home.file("more/sub"));
        EXPECT_EQ(panel.Entries[0].Picture, home.file("more/pic.bmp"));
    }
}

TEST(PrinterEntry, TypedIniFilesAreKnownByTheirQzKeyInAnyCase) {
    testsupport::TempFolder folder;
    struct Case {
        std::string content;
        TypedIni type;
    };
    // Section, key and the QZ value match in any case, except that NONE in capitals reads as
    // Missing while none reads as Other; a file with no QZTYPE, or no file at all, is Missing.
    const std::vector<Case> cases = {
        {"[QZTYPE]\r\nQZ=cmd\r\n", TypedIni::CommandList},
        {"[qztype]\r\nqz=Demo\r\n", TypedIni::Demo},
        {"[QZTYPE]\r\nQZ=PTRLOAD\r\n", TypedIni::PrintersFile},
        {"[QZTYPE]\r\nQZ=NVRAM\r\nQZFILE=x.txt\r\n", TypedIni::Other},
        {"[QZTYPE]\r\nQZ=none\r\n", TypedIni::Other},
        {"[QZTYPE]\r\nQZ=NONE\r\n", TypedIni::Missing},
        {"[Configure]\r\nNumConfig=1\r\n", TypedIni::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(ReadTypedIniType(folder.write("typed.ini", c.content)), c.type);
    }
    EXPECT_EQ(ReadTypedIniType(folder.file("missing.ini")), TypedIni::Missing);

    EXPECT_TRUE(IsTypedIniPath("C:\\lists\\m410.Ini"));
    EXPECT_TRUE(IsTypedIniPath("a.INI"));
    // The name must have something before .ini; a folder path without the extension is not a typed
    // file.
    EXPECT_FALSE(IsTypedIniPath(".ini"));
    EXPECT_FALSE(IsTypedIniPath("C:\\scripts"));
}

TEST(PrinterEntry, AFolderOffersTheFilesOfItsType) {
    // The type is matched in any case and lower-cased into the pattern; an empty type gives *.txt
    // and * gives *.*.
    const std::vector<std::pair<std::string, std::string>> known = {
        {"TXT", "*.txt"}, {"bmp", "*.bmp"}, {"LGO", "*.lgo"}, {"BIN", "*.bin"}, {"PBT", "*.pbt"},
        {"PBF", "*.pbf"}, {"pb?", "*.pb?"}, {"DAT", "*.dat"}, {"IB1", "*.ib1"}, {"IB2", "*.ib2"},
        {"INI", "*.ini"}, {"BRX", "*.brx"}, {"*", "*.*"},   {"", "*.txt"},
    };
    for (const auto& [type, pattern] : known)
        EXPECT_EQ(FilePattern(type), pattern) << type;
    // An unknown type, a longer one, one with a leading space, or one already written as a pattern
    // yields no pattern.
    for (const std::string type : {"TIF", "TXTX", " TXT", "*.*"})
        EXPECT_FALSE(FilePattern(type)) << type;
}

TEST(PrinterPanelLayout, TheSelectedPrinterStacksFromTheTopAndTheOthersAtTheBottom) {
    const PrinterPanelMetrics metrics{360, 720, 240, 9000};
    // Printer 0 of three selected: it stays at 20, the other two end 40 above the lower edge.
    EXPECT_EQ(PrinterButtonTop(0, 0, 3, metrics), 20);
    // With printer 0 selected, button 1 sits at 9000 − 720 − 40 = 8240 and button 2 at 8600,
    // ending at 8960.
    EXPECT_EQ(PrinterButtonTop(1, 0, 3, metrics), 9000 - 2 * 360 - 40);
    EXPECT_EQ(PrinterButtonTop(2, 0, 3, metrics) + 360, 9000 - 40);
    // The last selected: every button at the top.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PrinterButtonTop(i, 2, 3, metrics), 20 + i * 360);
    // Sub-functions form a column right under their printer's button at the top.
    EXPECT_EQ(SubFunctionTop(1, 0, metrics), 20 + 360 + 360 + 120);
    EXPECT_EQ(SubFunctionTop(1, 2, metrics), SubFunctionTop(1, 0, metrics) + 2 * (720 + 120 + 240));
    EXPECT_EQ(SubFunctionLabelTop(1, 2, metrics), SubFunctionTop(1, 2, metrics) + 720 + 20);
}

} // namespace
