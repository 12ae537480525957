/*
 * Checks that DemoFileReader turns a demo ini file into a panel of heading and key controls with
 * one script per key, and that faults are reported on the console without discarding controls
 * already built. The [Section] SName value names the section holding NumHeadings. Each heading
 * line gives caption, left, top and the name of its key list, whose first field counts the key
 * names that follow. Tests write the text into a temp folder and read it back, and the captured
 * console collects the lines shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/demo_file.h"
#include "tests/support/fake_status_list.h"
#include "tests/support/temp_folder.h"

namespace {

// Two headings, each with three keys; the last key has no script field.
const char* const kDemo =
    "[QZTYPE]\r\nQZ=DEMO\r\n"
    "[Section]\r\nSName=Receipts\r\n"
    "[Receipts]\r\n"
    "NumHeadings=2,Sales,Reports\r\n"
    "Sales=Sales receipts,240,120,SalesKeys\r\n"
    "Reports=Reports,3000,120,ReportKeys\r\n"
    "SalesKeys=3,S1,S2,S3\r\n"
    "ReportKeys=3,R1,R2,R3\r\n"
    "S1=Short,240,480,demo\\short.txt\r\n"
    "S2=Long,240,960,demo\\long.txt\r\n"
    "S3=Logo,240,1440,logo.lgo\r\n"
    "R1=X report,3000,480,x.txt\r\n"
    "R2=Z report,3000,960,z.txt\r\n"
    "R3=No script,3000,1440\r\n";

// A missing caption appears as "?" so a control without one still shows up in the comparison.
std::vector<std::string> captions(const std::vector<DemoControl>& controls) {
    std::vector<std::string> texts;
    for (const DemoControl& control : controls)
        texts.push_back(control.Caption.value_or("?"));
    return texts;
}

class DemoFileTest : public ::testing::Test {
protected:
    DemoPanel read(const std::string& text) {
        return DemoFileReader(folder.write("demo.ini", text)).ReceiptDemo();
    }

    testsupport::TempFolder folder;
    testsupport::CapturedConsole console;
};

TEST_F(DemoFileTest, HeadingsAndTheirKeysShareOneNumberingInFileOrder) {
    const DemoPanel demo = read(kDemo);
    EXPECT_EQ(captions(demo.Headings), (std::vector<std::string>{"Sales receipts", "Reports"}));
    // Keys of all headings form one list in file order: the Sales keys first, then the Reports
    // keys.
    EXPECT_EQ(captions(demo.Keys), (std::vector<std::string>{"Short", "Long", "Logo", "X report",
                                                             "Z report", "No script"}));
    // DemoScripts runs parallel to Keys, with an empty string for a key that names no script.
    EXPECT_EQ(demo.DemoScripts, (std::vector<std::string>{"demo\\short.txt", "demo\\long.txt",
                                                          "logo.lgo", "x.txt", "z.txt", ""}));
    EXPECT_EQ(demo.Headings[1].Left, 3000);
    EXPECT_EQ(demo.Keys[1].Top, 960);
    // A key without a script field keeps its caption and place.
    EXPECT_EQ(demo.Keys[5].Left, 3000);
    EXPECT_EQ(demo.Keys[5].Top, 1440);
    EXPECT_TRUE(console.list.items.empty());
}

TEST_F(DemoFileTest, FaultsAreShownAndWhatWasBuiltBeforeThemStays) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> headings;
        std::vector<std::string> keys;
        std::vector<std::string> lines;
    };
    const std::string section = "[Section]\r\nSName=D\r\n[D]\r\n";
    const std::string keys = "K=2,A,B\r\nA=One,0,0,a.txt\r\nB=Two,0,0,b.txt\r\n";
    // Reading stops at the first fault: controls built before it are kept, the rest of the file is
    // skipped, and DemoScripts stays the same length as Keys.
    const std::vector<Case> cases = {
        {"no demo section name", "[D]\r\nNumHeadings=1,H\r\n", {}, {}, {"Invalid Demo configuration file"}},
        {"no headings", section, {}, {}, {"Invalid Demo configuration file"}},
        {"a heading the section lacks",
         section + "NumHeadings=2,H,Gone\r\nH=First,0,0,K\r\n" + keys, {"First"}, {"One", "Two"},
         {"Invalid line in Demo configuration file"}},
        {"a key list the section lacks", section + "NumHeadings=1,H\r\nH=First,0,0,Nothing\r\n",
         {"First"}, {}, {"Invalid line in Demo configuration file"}},
        {"a key line the section lacks",
         section + "NumHeadings=2,H,I\r\nH=First,0,0,L\r\nI=Second,0,0,K\r\nL=2,A,Gone\r\n" + keys,
         {"First"}, {"One"}, {"Invalid button definition in Demo configuration file"}},
        {"a count that does not fit", section + "NumHeadings=70000,H\r\n", {}, {},
         {"frmMain, Receipt Demo Error: 6 Overflow"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.list.items.clear();
        const DemoPanel demo = read(c.text);
        EXPECT_EQ(captions(demo.Headings), c.headings);
        EXPECT_EQ(captions(demo.Keys), c.keys);
        EXPECT_EQ(demo.DemoScripts.size(), demo.Keys.size());
        EXPECT_EQ(console.list.items, c.lines);
    }
}

// A count larger than its list names no more keys: the missing names are not the key with the
// empty name, which would otherwise stand for every key the count asks for.
TEST_F(DemoFileTest, ACountLargerThanItsListNamesNoEmptyKey) {
    // The key list claims 32767 names but gives one, and a line with an empty key name is present
    // to show that the missing names are not looked up as empty.
    const DemoPanel demo = read("[Section]\r\nSName=D\r\n[D]\r\nNumHeadings=3,H\r\nH=First,0,0,K\r\n"
                                "K=32767,A\r\nA=One,0,0,a.txt\r\n=Empty,0,0,e.txt\r\n");
    EXPECT_EQ(captions(demo.Headings), std::vector<std::string>{"First"});
    EXPECT_EQ(captions(demo.Keys), std::vector<std::string>{"One"});
    EXPECT_EQ(console.list.items,
              std::vector<std::string>{"Invalid button definition in Demo configuration file"});
}

} // namespace
