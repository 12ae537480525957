// The one-instance rule of pelcor, tarvik and kelvor, run as a user runs them: while a first
// instance carries out its job, a second one given a job of its own fails it (status 4,
// "already running") without touching the printer or the status file; started without a job it
// ends quietly with 0. The first instance's job goes on undisturbed either way.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sim/sim_printer.h"
#include "tests/support/program_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kAlreadyRunning = 4;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

struct Program {
    const char* name;
    const char* path;
    const char* homeVariable;
};

const Program kPelcor{"pelcor", PELCOR_PATH, "PELCOR_HOME"};
const Program kTarvik{"tarvik", TARVIK_PATH, "TARVIK_HOME"};
const Program kKelvor{"kelvor", KELVOR_PATH, "KELVOR_HOME"};

struct SecondInstance {
    const char* name;
    Program program;
    // The first job sends 1B 40, waits four seconds and sends 1B 41; the second one sends 1B 42.
    const char* firstJob;
    const char* secondJob;
    std::vector<std::string> firstArguments;
    std::vector<std::string> secondArguments;
    bool automodeOption;    // Startup.ini names second.txt by AUTOMODE (the command line wins)
    int secondStatus;
    std::string firstSends; // what the printer gets from the first instance
    bool writesRecords;     // a download tool: one status record per run
};

class OneInstance : public ::testing::TestWithParam<SecondInstance> {
protected:
    OneInstance() { printer.servePty(pty.masterFd()); }

    testsupport::TempFolder home;
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
};

TEST_P(OneInstance, ASecondInstanceFailsAJobButLeavesTheFirstAlone) {
    const SecondInstance& c = GetParam();
    // pelcor reaches the printer as COM1, tarvik as the printer-class node; kelvor writes to
    // the native driver only and has no printer here.
    home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\nUSBLP=" + pty.slavePath() +
                                  "\r\nUSBVID=FFFE\r\n");
    std::string startup = "[Communication]\r\nCOM1=115200, DTR, ON\r\n";
    if (c.automodeOption)
        startup += "[OTHER]\r\nAUTOMODE=second.txt\r\n";
    home.write("Startup.ini", startup);
    home.write("cfgDlall.txt", "[STA]\r\nMODE, AUTO\r\nFILE, first.txt\r\n");
    home.write("first.txt", c.firstJob);
    home.write("second.txt", c.secondJob);

    testsupport::ProgramProcess first(c.program.path, c.program.homeVariable, home.path(), c.firstArguments);
    ASSERT_TRUE(first.started());
    EXPECT_FALSE(first.exitWithin(1500)) << "the first instance ended: " << first.errorOutput();

    testsupport::ProgramProcess second(c.program.path, c.program.homeVariable, home.path(), c.secondArguments);
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.exitWithin(10000), c.secondStatus);
    EXPECT_TRUE(contains(second.errorOutput(), std::string(c.program.name) + ": already running"))
        << second.errorOutput();

    EXPECT_EQ(first.exitWithin(30000), 0) << first.errorOutput();
    EXPECT_EQ(printer.received(), c.firstSends);
    if (c.writesRecords) {
        const std::string records = testsupport::TempFolder::read(home.file("DLStatus.txt"));
        EXPECT_EQ(countOf(records, "Status:"), 1u) << records;
        EXPECT_TRUE(contains(records, "Download OK")) << records;
    }
}

const char* const kPelcorFirst = "[HEX\r\n1B 40\r\n[DEL\r\n40\r\n[HEX\r\n1B 41\r\n";
const char* const kPelcorSecond = "[HEX\r\n1B 42\r\n";
const char* const kToolFirst = "[HEX] 1B 40\r\n[DEL] 40\r\n[HEX] 1B 41\r\n";
const char* const kToolSecond = "[HEX] 1B 42\r\n";
const std::string kBothBytes("\x1B\x40\x1B\x41", 4);

INSTANTIATE_TEST_SUITE_P(
    Programs, OneInstance,
    ::testing::Values(
        SecondInstance{"pelcorWithAScript", kPelcor, kPelcorFirst, kPelcorSecond,
                       {"first.txt"}, {"second.txt"}, false, kAlreadyRunning, kBothBytes, false},
        SecondInstance{"pelcorWithTheAutomodeOption", kPelcor, kPelcorFirst, kPelcorSecond,
                       {"first.txt"}, {}, true, kAlreadyRunning, kBothBytes, false},
        SecondInstance{"pelcorWithoutAJob", kPelcor, kPelcorFirst, kPelcorSecond,
                       {"first.txt"}, {}, false, 0, kBothBytes, false},
        SecondInstance{"tarvikInAutomaticMode", kTarvik, kToolFirst, kToolSecond, {},
                       {"FILE, second.txt"}, false, kAlreadyRunning, kBothBytes, true},
        SecondInstance{"tarvikInManualMode", kTarvik, kToolFirst, kToolSecond, {},
                       {"MANUAL"}, false, 0, kBothBytes, true},
        SecondInstance{"kelvorInAutomaticMode", kKelvor, "[DEL] 40\r\n",
                       "[MES] second\r\n", {}, {"FILE, second.txt"}, false, kAlreadyRunning, "", true},
        SecondInstance{"kelvorInManualMode", kKelvor, "[DEL] 40\r\n", "[MES] second\r\n",
                       {}, {"MANUAL"}, false, 0, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
