// How each kind of step of a tarvik run in automatic mode ends when the printer does not answer
// it, run as a user runs it against the simulated printer on the USB printer-class node: every
// wait ends at the run's time-out, and a printer that goes away in the middle of a step (its
// node hangs up once the step's request has reached it) fails the run with the same status
// whatever the step, naming the port and the link's own error; a reply cut short by the loss is
// no reply. A reply that differs from the expected one ends the run as a mismatch.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/dltool/fixture_text.h"
#include "tests/programs/download_tool_home.h"
#include "tests/support/program_process.h"
#include "tests/support/within.h"

namespace {

using dlprogram::DownloadToolHome;
using dlprogram::patterned;

const std::string kStatusRequest("\x10\x04\x01", 3);

struct SilentStep {
    const char* name;
    std::vector<std::string> job;
    int line; // of the step that times out
};

class TarvikSilentPrinter : public DownloadToolHome, public ::testing::WithParamInterface<SilentStep> {};

TEST_P(TarvikSilentPrinter, EndsTheWaitAtTheTimeOut) {
    const SilentStep& c = GetParam();
    printer.setSilent(true);
    home.write("fw.bin", patterned(65536));
    std::vector<std::string> job{"[TIM] 20"};
    job.insert(job.end(), c.job.begin(), c.job.end());
    home.write("job.txt", dltest::crlfLines(job));
    configure({"FILE, " + home.file("job.txt")});

    EXPECT_EQ(run(TARVIK_PATH, "TARVIK_HOME", 30000), 1);
    EXPECT_NE(errors.find("tarvik: command file job.txt failed on line " + std::to_string(c.line) + ": Timeout"),
              std::string::npos)
        << errors;
    EXPECT_NE(records().find("Status:              Download Fail\r\nError:               Timeout\r\n"),
              std::string::npos)
        << records();
}

INSTANTIATE_TEST_SUITE_P(
    EveryWait, TarvikSilentPrinter,
    ::testing::Values(SilentStep{"OneByte", {"[WAI] RCVC 10 04 01"}, 2},
                      SilentStep{"CountedReply", {"[WAI] RCVT 5 10 04 01"}, 2},
                      SilentStep{"StatusOff", {"[EXP] 12", "[STA] OFF 10 04 01"}, 3},
                      SilentStep{"StatusOn", {"[EXP] 12", "[STA] ON 10 04 01"}, 3},
                      SilentStep{"FlashReply", {"[FLA] fw.bin"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadToolHome, AStatusCheckTheReplyFailsEndsWithTheMismatch) {
    printer.addRule(kStatusRequest, "\x16");
    home.write("job.txt", dltest::crlfLines({"[EXP] 06", "[STA] ON 10 04 01", "[HEX] 1B 40"}));
    configure({"FILE, " + home.file("job.txt")});

    EXPECT_EQ(run(TARVIK_PATH, "TARVIK_HOME"), 1);
    EXPECT_NE(errors.find("tarvik: command file job.txt failed on line 2: Status mismatch"), std::string::npos)
        << errors;
    EXPECT_NE(records().find("Status Expected:     06\r\nStatus Received:     16\r\n"), std::string::npos)
        << records();
    // The line after the check is not sent; the printer is reset after the failure.
    const std::string expected = kStatusRequest + std::string("\x1D\xFF");
    printer.waitForReceived(expected.size(), 5000);
    EXPECT_EQ(printer.received(), expected);
}

struct LostPrinter {
    const char* name;
    std::vector<std::string> job; // "HOME/" stands for the program folder
    std::string lostAfter;        // the printer goes once it has got these bytes
    int lostAfterMs;              // and this many milliseconds more
    bool downloads;        // the printer answers the flash download
    const char* reason;    // on standard error, a regular expression
};

class TarvikLostPrinter : public DownloadToolHome, public ::testing::WithParamInterface<LostPrinter> {};

TEST_P(TarvikLostPrinter, FailsTheStepWithThePortAndItsError) {
    const LostPrinter& c = GetParam();
    // The reply comes a byte at a time, slower than any wait for it ends while the printer is
    // there, and keeps a data request's quiet period from passing.
    printer.addRule(kStatusRequest, "\x12\x13\x14\x15\x16\x17\x18\x19", std::vector<size_t>(8, 1), 400);
    if (c.downloads)
        printer.enableDownloads();
    // Far more than can go out before the loss.
    home.write("fw.bin", patterned(16 * 65536));
    std::vector<std::string> job = c.job;
    for (std::string& line : job)
        if (const size_t at = line.find("HOME/"); at != std::string::npos)
            line.replace(at, 5, home.file(""));
    home.write("job.txt", dltest::crlfLines(job));
    configure({"FILE, " + home.file("job.txt")});

    testsupport::ProgramProcess tarvik(TARVIK_PATH, "TARVIK_HOME", home.path(), {},
                                       {"XDG_CONFIG_HOME=" + settings.path()});
    ASSERT_TRUE(tarvik.started());
    ASSERT_TRUE(testsupport::within(20000, [&] { return printer.received().find(c.lostAfter) != std::string::npos; }))
        << tarvik.errorOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(c.lostAfterMs));
    printer.stop();
    pty.closeMaster();

    // Well before the 25 s time-out of a reply wait.
    const std::optional<int> status = tarvik.exitWithin(20000);
    const std::string errors = tarvik.errorOutput();
    ASSERT_TRUE(status.has_value()) << "the run did not end: " << errors;
    EXPECT_EQ(*status, 1) << errors;
    EXPECT_TRUE(std::regex_search(errors, std::regex(c.reason))) << errors;
    EXPECT_EQ(records().find("Download OK"), std::string::npos) << records();
    EXPECT_NE(records().find("Status:              Download Fail\r\n"), std::string::npos) << records();
    EXPECT_FALSE(std::filesystem::exists(home.file("data.txt"))) << testsupport::TempFolder::read(home.file("data.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, TarvikLostPrinter,
    ::testing::Values(
        LostPrinter{"CountedWait", {"[WAI] RCVT 5 10 04 01"}, kStatusRequest, 300, false,
                    "tarvik: command file job.txt failed on line 1: port USB, PRINTER CLASS, ON: Read Error 1167"},
        LostPrinter{"StatusOff", {"[EXP] 12 13 14", "[STA] OFF 10 04 01"}, kStatusRequest, 300, false,
                    "tarvik: command file job.txt failed on line 2: port USB, PRINTER CLASS, ON: Read Error 1167"},
        LostPrinter{"StatusOn", {"[EXP] 12 13 14", "[STA] ON 10 04 01"}, kStatusRequest, 300, false,
                    "tarvik: command file job.txt failed on line 2: port USB, PRINTER CLASS, ON: Read Error 1167"},
        LostPrinter{"DataRequest", {"[DAT] HOME/data.txt", "[GET] 10 04 01"}, kStatusRequest, 300, false,
                    "tarvik: command file job.txt failed on line 2: port USB, PRINTER CLASS, ON: Read Error 1167"},
        // The loss meets the next write; the delay, like any wait, ends on its own.
        LostPrinter{"Delay", {"[HEX] 1B 40", "[DEL] 20", "[HEX] 1B 40"}, "\x1B\x40", 300, false,
                    "tarvik: command file job.txt failed on line 3: port USB, PRINTER CLASS, ON: Invalid Write [0-9]+"},
        // A reset the printer does not come back from fails on its own line: the next line is
        // not reached.
        LostPrinter{"Reset", {"[HEX] 1D FF", "[HEX] 1B 40"}, "\x1D\xFF", 0, false,
                    "tarvik: command file job.txt failed on line 1: port USB, PRINTER CLASS, OFF: Port:1\\.  "
                    "Unknown Device Type - no printer at "},
        // A flash: lost while its first sector goes out, in a block's write or its reply wait.
        LostPrinter{"Flash", {"[FLA] fw.bin"}, patterned(256), 0, true,
                    "tarvik: command file job.txt failed on line 1: port USB, PRINTER CLASS, ON: "
                    "(Read Error 1167|Invalid Write [0-9]+)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
