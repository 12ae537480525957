/*
 * Tests path completion, file name checks and numbered file opening, all of which report through
 * shared globals. FileErrText holds errors, FullPath the checked part, FileNum the opened file,
 * and LastOpenedFile and OpenFailureCause describe a failed open. Each assertion reads these right
 * after the call that set them, because a call in between would overwrite them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "script/file_procedures.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

using testsupport::ScopedEnv;
using testsupport::TempFolder;

TEST(PathProcedures, CompleteAndSplitStoredPaths) {
    struct Case {
        std::string name;
        std::string base;
        bool ok;
        std::string completedOrError;
    };
    // A bare name, or one starting with a backslash, lands in the base file's folder, while drive,
    // UNC and slash-rooted names are kept whole. Under a slash-rooted base the name's backslash
    // stays, and a base with no folder, or an empty one, fails.
    const Case cases[] = {
        {"logo.bmp", "C:\\scripts\\test.txt", true, "C:\\scripts\\logo.bmp"},
        {"\\img\\logo.bmp", "C:\\scripts\\test.txt", true, "C:\\scripts\\img\\logo.bmp"},
        {"D:\\x.bin", "C:\\scripts\\test.txt", true, "D:\\x.bin"},
        {"\\\\server\\share\\x.bin", "C:\\scripts\\test.txt", true, "\\\\server\\share\\x.bin"},
        {"/srv/x.bin", "C:\\scripts\\test.txt", true, "/srv/x.bin"},
        {"sub\\a.txt", "/home/me/scripts/test.txt", true, "/home/me/scripts/sub\\a.txt"},
        {"logo.bmp", "test.txt", false, "Invalid File path/name"},
        {"logo.bmp", "", false, "Missing path error - blank line"},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        // Cleared so that an error left by the previous case cannot pass the check.
        FileErrText.clear();
        EXPECT_EQ(GetCompletePath(name, c.base), c.ok) << c.name;
        EXPECT_EQ(c.ok ? name : FileErrText, c.completedOrError) << c.name;
    }

    EXPECT_TRUE(CheckPath("C:\\dir\\"));
    EXPECT_EQ(FullPath, "C:\\dir\\");
    // A name ending in a separator is refused, and FullPath is emptied, undoing what CheckPath
    // set.
    EXPECT_FALSE(CheckFileName("C:\\dir\\"));
    EXPECT_EQ(FileErrText, "Invalid File Name");
    EXPECT_EQ(FullPath, "");
    EXPECT_FALSE(CheckFileName(""));
    EXPECT_EQ(FileErrText, "Missing file name error - blank line");
    // FullPath keeps only the last part, split on either backslash or slash.
    for (const std::string path : {"test.txt", "C:\\a\\test.txt", "/a/test.txt"}) {
        EXPECT_TRUE(CheckFileName(path));
        EXPECT_EQ(FullPath, "test.txt") << path;
    }
}

TEST(OpenFile, ReportsWhatKeptAFileFromOpening) {
    TempFolder folder;
    struct Case {
        std::string name;
        int mode;
        std::string error;
        std::string lastOpened;
        std::string cause; // in the system's words
    };
    const std::string missing = folder.file("missing.txt");
    const std::string inMissingFolder = folder.file("nofolder/x.txt");
    const std::string throughAFile = folder.write("afile", "") + "/x.txt";
    // Read modes 1 and 2 fail with Can't find and still record the name, and modes 0 and 5 are
    // refused as invalid. Write modes 3 and 4 fail with error 76 and leave LastOpenedFile empty.
    // The cause is the system's own message.
    const Case cases[] = {
        {missing, 1, "Can't find " + missing, missing, "No such file or directory"},
        {missing, 2, "Can't find " + missing, missing, "No such file or directory"},
        {folder.path(), 1, "Can't find " + folder.path(), folder.path(), "Is a directory"},  // a folder is no file
        {throughAFile, 1, "Can't find " + throughAFile, throughAFile, "Not a directory"},
        {missing, 5, "Invalid Open Request", missing, "Invalid Open Request"},
        {missing, 0, "Invalid Open Request", missing, "Invalid Open Request"},
        {inMissingFolder, 3, "Open File Error: 76: Path not found", "", "No such file or directory"},
        {throughAFile, 4, "Open File Error: 76: Path not found", "", "Not a directory"},
    };
    for (const auto& c : cases) {
        // Preset so that the zero check proves a failed open clears the number.
        FileNum = 99;
        EXPECT_FALSE(OpenFile(c.name, c.mode)) << c.name << " mode " << c.mode;
        EXPECT_EQ(FileErrText, c.error);
        EXPECT_EQ(LastOpenedFile, c.lastOpened);
        EXPECT_EQ(OpenFailureCause, c.cause) << c.name << " mode " << c.mode;
        EXPECT_EQ(FileNum, 0) << "a failed open must not leave an open file's number";
    }
    // The failed opens leave no missing file behind.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(OpenFile, WriteModesCreateMissingFiles) {
    TempFolder folder;
    for (const int mode : {3, 4}) {
        const std::string name = folder.file("new" + std::to_string(mode) + ".txt");
        ASSERT_TRUE(OpenFile(name, mode)) << FileErrText;
        EXPECT_EQ(LastOpenedFile, name);
        EXPECT_TRUE(std::filesystem::exists(name));
        CloseFile(FileNum);
    }
}

TEST(GetBinaryChar, AppendsBytesUntilTheEnd) {
    TempFolder folder;
    // The bytes include a NUL and 0xFF, so each call appends one raw byte. After the third byte,
    // the next call fails, empties text and reports error 62.
    ASSERT_TRUE(OpenFile(folder.write("image.bin", std::string("\0\xFFZ", 3)), 1));
    const int number = FileNum;
    std::string text = "x";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(GetBinaryChar(number, text));
    EXPECT_EQ(text, std::string("x\0\xFFZ", 4));
    EXPECT_FALSE(GetBinaryChar(number, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(FileErrText, "Get Binary Char Error: 62: Input past end of file");
    CloseFile(number);
}

TEST(CloseFile, StaleNumberNeverTouchesANewerFile) {
    TempFolder folder;
    ASSERT_TRUE(OpenFile(folder.write("first.txt", "1"), 1));
    const int first = FileNum;
    CloseFile(first);
    CloseFile(first);  // closing twice is harmless

    ASSERT_TRUE(OpenFile(folder.write("second.txt", "2"), 1));
    const int second = FileNum;
    EXPECT_NE(second, first);
    // The first number is not handed out again right away, so closing it once more leaves the
    // second file open.
    CloseFile(first);  // a script or capture that kept the old number closes it again

    std::string text;
    EXPECT_FALSE(GetBinaryChar(first, text));
    EXPECT_EQ(FileErrText, "Get Binary Char Error: 52: Bad file name or number");
    EXPECT_TRUE(GetBinaryChar(second, text)) << "the newer file was closed through a stale number";
    EXPECT_EQ(text, "2");
    CloseFile(second);
    // An unknown number is ignored as well.
    CloseFile(424242);
}

TEST(OpenFile, ReadsStoredPathsThroughTheDriveMap) {
    TempFolder folder;
    // The drive map sends C: to the folder's c subfolder. The stored path and the files on disk
    // differ in letter case, and the open still succeeds.
    folder.write("devices.ini", "[Drives]\r\nC=" + folder.file("c") + "\r\n");
    folder.write("c/Scripts/LOGO.BMP", "BM");
    ScopedEnv home("PELCOR_HOME", folder.path());

    std::string name = "logo.bmp";
    ASSERT_TRUE(GetCompletePath(name, "C:\\scripts\\test.txt"));
    ASSERT_TRUE(OpenFile(name, 1)) << FileErrText;
    std::string text;
    EXPECT_TRUE(GetBinaryChar(FileNum, text));
    EXPECT_TRUE(GetBinaryChar(FileNum, text));
    EXPECT_EQ(text, "BM");
    CloseFile(FileNum);
}
