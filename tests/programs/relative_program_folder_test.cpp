// The programs started from the folder above their program folder, with the program-folder
// variable naming it relatively (PELCOR_HOME=h1): every file they read or write there is found
// as with an absolute name.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/sim/sim_printer.h"
#include "tests/support/program_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace {

// Generous: it only catches a program that does not end.
constexpr int kEndMs = 30000;

class RelativeProgramFolder : public ::testing::Test {
protected:
    RelativeProgramFolder() { printer.servePty(pty.masterFd()); }

    // Runs `program` from the folder above home, with `homeVariable` set to home's own name.
    std::optional<int> run(const char* program, const char* homeVariable,
                           const std::vector<std::string>& arguments = {}) {
        const std::filesystem::path folder(home.path());
        testsupport::ProgramProcess process(program, homeVariable, folder.filename().string(), arguments,
                                            {"XDG_CONFIG_HOME=" + settings.path()},
                                            folder.parent_path().string());
        if (!process.started())
            return std::nullopt;
        const std::optional<int> status = process.exitWithin(kEndMs);
        errors = process.errorOutput();
        return status;
    }

    testsupport::TempFolder home;
    testsupport::TempFolder settings;
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    std::string errors;
};

TEST_F(RelativeProgramFolder, PelcorRunsTheScriptOfItsFolderOnThePortItsFilesName) {
    home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
    home.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\n");
    home.write("jobs/init.txt", "[HEX\r\n1B 40\r\n[CON\r\nfeed.txt\r\n");
    home.write("jobs/feed.txt", "[HEX\r\n1B 64 02\r\n");
    ASSERT_EQ(run(PELCOR_PATH, "PELCOR_HOME", {"jobs\\init.txt"}), 0) << errors;
    EXPECT_TRUE(printer.waitForReceived(5, 2000));
    EXPECT_EQ(printer.received(), "\x1B\x40\x1B\x64\x02");
}

TEST_F(RelativeProgramFolder, TheDownloadToolsFindTheirFilesAndRecordTheRunThere) {
    home.write("devices.ini", "[Devices]\r\nUSBLP=" + pty.slavePath() + "\r\nUSBVID=FFFE\r\n");
    home.write("cfgDlall.txt", "[STA]\r\nMODE, AUTO\r\nFILE, job.txt\r\n");
    home.write("job.txt", "[HEX] 1B 40\r\n");
    // tarvik writes to the printer-class node; kelvor writes through the native driver only, which
    // finds no printer here, so its run fails on the line that writes: the file was found and read.
    struct Case {
        const char* program;
        const char* variable;
        int status;
        const char* record;
    };
    for (const Case& c : {Case{TARVIK_PATH, "TARVIK_HOME", 0, "Status:              Download OK\r\n"},
                          Case{KELVOR_PATH, "KELVOR_HOME", 1, "Script Line:         1\r\n"}}) {
        std::filesystem::remove(home.file("DLStatus.txt"));
        ASSERT_EQ(run(c.program, c.variable), c.status) << c.variable << ": " << errors;
        const std::string record = testsupport::TempFolder::read(home.file("DLStatus.txt"));
        EXPECT_NE(record.find("File:                job.txt\r\n"), std::string::npos) << c.variable << record;
        EXPECT_NE(record.find(c.record), std::string::npos) << c.variable << record;
    }
    EXPECT_TRUE(printer.waitForReceived(2, 2000));
    EXPECT_EQ(printer.received(), "\x1B\x40");
}

} // namespace
