/*
 * Tests the capture-file counter. InsertFileCount puts the next four-digit number from the shared
 * FileCount in place of a star in a file name. presetFileCount sets the first number once, and
 * DeleteCaptureFile removes the file that the next capture would name. All three share the globals
 * FileCount and CounterPresetDone, which the fixture clears around every test, and relative names
 * complete against port 2's script folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine_state/port_state.h"
#include "script/capture_counter.h"
#include "script/file_procedures.h"
#include "tests/support/temp_folder.h"

using testsupport::TempFolder;

namespace {

// Port 2 gets a script path inside the temporary folder, so relative capture names resolve there.
// TearDown clears the record and the counters because they are globals that later tests would
// otherwise inherit.
class CaptureCounter : public ::testing::Test {
protected:
    void SetUp() override {
        FileCount = 0;
        CounterPresetDone = false;
        PortRecord[2].ScriptFile = folder.file("test.txt");
    }
    void TearDown() override {
        FileCount = 0;
        CounterPresetDone = false;
        PortRecord[2] = {};
    }
    TempFolder folder;
};

} // namespace

TEST_F(CaptureCounter, NumbersStarredNamesFromOneSeries) {
    struct Case {
        int32_t countBefore;
        std::string name;
        std::string numbered;
        int32_t countAfter;
    };
    // The count is advanced before it is written, so 24 gives 0025, and after 9999 it starts again
    // at 0001. Only the first star is numbered, and a dot in a folder name is not taken as the
    // extension's dot. A name without a star is kept as it is, and the count does not move.
    const Case cases[] = {
        {0, "cap*.txt", "cap0001.txt", 1},
        {24, "cap*.txt", "cap0025.txt", 25},
        {9998, "cap*.txt", "cap9999.txt", 9999},
        {9999, "cap*.txt", "cap0001.txt", 1},
        {41, "C:\\logs\\img*.tif", "C:\\logs\\img0042.tif", 42},
        {3, "C:\\a.b\\cap*.txt", "C:\\a.b\\cap0004.txt", 4}, // a dot in a folder is not the
        {3, "/data/v1.2/cap*.txt", "/data/v1.2/cap0004.txt", 4}, // file name's dot
        {7, "a*b*.txt", "a0008b*.txt", 8},         // only the first star
        {7, "plain.txt", "plain.txt", 7},           // no star: used as it is
    };
    for (const auto& c : cases) {
        FileCount = c.countBefore;
        std::string name = c.name;
        EXPECT_TRUE(InsertFileCount(name)) << c.name;
        EXPECT_EQ(name, c.numbered);
        EXPECT_EQ(FileCount, c.countAfter) << c.name;
    }
}

TEST_F(CaptureCounter, RefusesStarredNamesThatCannotTakeTheCounter) {
    // Each refused name has its star after the extension's dot, at the start of the name, or in a
    // name with no dot at all. The name and FileCount stay as they were, and FileErrText quotes
    // the input.
    for (const std::string refused : {"cap.t*t", "v1.2/cap.t*t", "*.txt", "cap*", "v1.2/cap*"}) {
        FileCount = 5;
        FileErrText.clear();
        std::string name = refused;
        EXPECT_FALSE(InsertFileCount(name)) << refused;
        EXPECT_EQ(name, refused);
        EXPECT_EQ(FileCount, 5);
        EXPECT_EQ(FileErrText, "Invalid * in capture file name " + refused);
    }
}

TEST_F(CaptureCounter, FirstPresetSetsTheNextNumber) {
    // The preset is the number the next name gets, not the current count: 25 yields cap0025.
    presetFileCount(25);
    presetFileCount(300);  // a second preset changes nothing
    std::string name = "cap*.txt";
    ASSERT_TRUE(InsertFileCount(name));
    EXPECT_EQ(name, "cap0025.txt");

    // CounterPresetDone is cleared each round so that every preset applies. 1 and 9999 are used as
    // given, while 0, -3 and 12000 fall back to a first name of 0001.
    for (const auto& [preset, first] : {std::pair{1, "0001"}, {9999, "9999"}, {0, "0001"},
                                        {-3, "0001"}, {12000, "0001"}}) {
        CounterPresetDone = false;
        presetFileCount(preset);
        std::string numbered = "cap*.txt";
        ASSERT_TRUE(InsertFileCount(numbered));
        EXPECT_EQ(numbered, std::string("cap") + first + ".txt") << preset;
    }
}

TEST_F(CaptureCounter, DeleteNextRemovesTheFileTheNextCaptureWouldCreate) {
    const std::string next = folder.write("cap0042.txt", "leftover");
    const std::string current = folder.write("cap0041.txt", "kept");
    FileCount = 41;

    // With FileCount 41 the next capture is cap0042, so that file is deleted while cap0041 stays.
    // The count is not advanced, so the following InsertFileCount still produces the removed name.
    DeleteCaptureFile("cap*.txt", 2);
    EXPECT_FALSE(std::filesystem::exists(next));
    EXPECT_TRUE(std::filesystem::exists(current));
    EXPECT_EQ(FileCount, 41);

    std::string name = "cap*.txt";
    ASSERT_TRUE(GetCompletePath(name, PortRecord[2].ScriptFile));
    ASSERT_TRUE(InsertFileCount(name));
    EXPECT_EQ(name, next);
}

TEST_F(CaptureCounter, DeleteNextLeavesOtherFilesAlone) {
    const std::string plain = folder.write("plain.txt", "x");
    const std::string numbered = folder.write("cap0001.txt", "x");
    folder.write("sub/keep.txt", "x");

    DeleteCaptureFile("cap.t*t", 2);      // star after the dot: nothing
    DeleteCaptureFile("cap*.txt", 0);     // no such port
    DeleteCaptureFile("cap*.txt", 7);
    DeleteCaptureFile("", 2);             // completes to the script's folder itself
    DeleteCaptureFile("sub", 2);          // a folder is never deleted
    DeleteCaptureFile("missing.txt", 2);
    // The six calls above leave the numbered file, the subfolder's file and the folder itself in
    // place.
    EXPECT_TRUE(std::filesystem::exists(numbered));
    EXPECT_TRUE(std::filesystem::exists(folder.file("sub/keep.txt")));
    EXPECT_TRUE(std::filesystem::exists(folder.path()));

    DeleteCaptureFile("plain.txt", 2);    // no star: the name itself
    EXPECT_FALSE(std::filesystem::exists(plain));
}
