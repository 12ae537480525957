// The programs started from the folder above their program folder, with the program-folder
// variable naming it relatively (PELCOR_HOME=h1): every file they read or write there is found
// as with an absolute name.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/programs/download_tool_home.h"
#include "tests/programs/pelcor_folder.h"
#include "tests/support/program_process.h"

namespace {

// Generous: it only catches a program that does not end.
constexpr int kEndMs = 30000;

TEST(RelativeProgramFolder, PelcorRunsTheScriptOfItsFolderOnThePortItsFilesName) {
    PelcorOnPty pelcorFolder;
    pelcorFolder.home.write("jobs/init.txt", "[HEX\r\n1B 40\r\n[CON\r\nfeed.txt\r\n");
    pelcorFolder.home.write("jobs/feed.txt", "[HEX\r\n1B 64 02\r\n");
    const std::filesystem::path folder(pelcorFolder.home.path());
    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.filename().string(), {"jobs\\init.txt"},
                                       {}, folder.parent_path().string());
    ASSERT_TRUE(pelcor.started());
    ASSERT_EQ(pelcor.exitWithin(kEndMs), 0) << pelcor.errorOutput();
    EXPECT_TRUE(pelcorFolder.printer.waitForReceived(5, 2000));
    EXPECT_EQ(pelcorFolder.printer.received(), "\x1B\x40\x1B\x64\x02");
}

using RelativeDownloadToolFolder = dlprogram::DownloadToolHome;

TEST_F(RelativeDownloadToolFolder, TheDownloadToolsFindTheirFilesAndRecordTheRunThere) {
    home.write("job.txt", "[HEX] 1B 40\r\n");
    // tarvik writes to the printer-class node; kelvor writes through the native driver only, which
    // finds no printer here, so its run ends on the line that writes as a missing port: the file
    // was found and read.
    struct Case {
        const char* program;
        const char* variable;
        int status;
        const char* record;
    };
    for (const Case& c : {Case{TARVIK_PATH, "TARVIK_HOME", 0, "Status:              Download OK\r\n"},
                          Case{KELVOR_PATH, "KELVOR_HOME", 3, "Script Line:         1\r\n"}}) {
        std::filesystem::remove(home.file("DLStatus.txt"));
        ASSERT_EQ(runFromAbove(c.program, c.variable), c.status) << c.variable << ": " << errors;
        EXPECT_NE(records().find("File:                job.txt\r\n"), std::string::npos) << c.variable << records();
        EXPECT_NE(records().find(c.record), std::string::npos) << c.variable << records();
    }
    EXPECT_TRUE(printer.waitForReceived(2, 2000));
    EXPECT_EQ(printer.received(), "\x1B\x40");
}

} // namespace
