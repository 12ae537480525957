#include <gtest/gtest.h>

#include <filesystem>

#include "dltool/file_limit.h"
#include "tests/dltool/usb_printer_fixture.h"

namespace {

// Command files kept to the program folder, as a harness that runs arbitrary ones keeps them.
class FileLimit : public dltest::DownloadToolUsbTest {
protected:
    FileLimit() {
        elsewhere.write("keep.bin", "kept");
        elsewhere.write("nested.txt", "[HEX] 01\r\n");
    }
    ~FileLimit() override { LimitFilesToFolder(std::nullopt); }

    testsupport::TempFolder elsewhere;
};

TEST_F(FileLimit, NothingOutsideTheFolderIsReadReplacedOrDeleted) {
    LimitFilesToFolder(home.path());
    runScript({"[UTI] SETU FILK " + elsewhere.file("keep.bin"), "[CON] " + elsewhere.file("nested.txt")});
    EXPECT_TRUE(shown("Invalid File Name " + elsewhere.file("nested.txt")));
    EXPECT_EQ(sent(), "");

    runScript({"[SAV] " + elsewhere.file("keep.bin")});
    EXPECT_TRUE(shown("Error Opening Special Binary File"));
    EXPECT_TRUE(Abort);
    EXPECT_EQ(testsupport::TempFolder::read(elsewhere.file("keep.bin")), "kept");

    // A name that climbs out of the folder is outside too; one inside it works as before.
    runScript({"[SAV] sub/../../" + std::filesystem::path(elsewhere.path()).filename().string() + "/keep.bin"});
    EXPECT_TRUE(Abort);
    runScript({"[SAV] out.bin", "[DEL] 01"});
    EXPECT_FALSE(Abort);
    EXPECT_EQ(testsupport::TempFolder::read(home.file("out.bin")), std::string("\x1B\x01\x01\x00", 4));
    EXPECT_EQ(testsupport::TempFolder::read(elsewhere.file("keep.bin")), "kept");
}

TEST_F(FileLimit, WithoutALimitEveryFileIsReached) {
    runScript({"[CON] " + elsewhere.file("nested.txt"), "[UTI] SETU FILK " + elsewhere.file("keep.bin")});
    EXPECT_EQ(sent(), "\x01");
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file("keep.bin")));
}

} // namespace
