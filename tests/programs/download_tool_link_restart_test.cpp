// The steps of a tarvik run that reset the printer and restart its link (a reset line, the reset
// that ends a flash download, the restart after a boot download), run as a user runs them in
// automatic mode against the simulated printer on the USB printer-class node. A printer that does
// not come back from the reset fails the run on that step's line, naming the port, even when
// nothing follows the step; one that comes back fails nothing.

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/dltool/fixture_text.h"
#include "tests/programs/download_tool_home.h"
#include "tests/support/program_process.h"
#include "tests/support/within.h"

namespace {

using dlprogram::DownloadToolHome;
using dlprogram::patterned;

const std::string kReset("\x1D\xFF", 2);
const std::string kBootImage = patterned(300);

struct LinkRestart {
    const char* name;
    std::vector<std::string> job;
    std::string goneAfter; // the printer goes for good once what it received ends in these; "" stays
    int failedLine;        // the line the run fails on; 0 when it goes well
};

class TarvikLinkRestart : public DownloadToolHome, public ::testing::WithParamInterface<LinkRestart> {};

TEST_P(TarvikLinkRestart, FailsTheStepWhoseLinkDoesNotComeBack) {
    const LinkRestart& c = GetParam();
    printer.enableDownloads();
    home.write("fw.bin", patterned(65536));
    home.write("loader.pbt", kBootImage);
    home.write("job.txt", dltest::crlfLines(c.job));
    configure({"FILE, " + home.file("job.txt")});

    testsupport::ProgramProcess tarvik(TARVIK_PATH, "TARVIK_HOME", home.path(), {},
                                       {"XDG_CONFIG_HOME=" + settings.path()});
    ASSERT_TRUE(tarvik.started());
    if (!c.goneAfter.empty()) {
        // The link restart waits 0.8 s and 8 s before it opens the port again: the printer is
        // gone well before that.
        ASSERT_TRUE(testsupport::within(20000, [&] { return printer.received().ends_with(c.goneAfter); }))
            << tarvik.errorOutput();
        printer.stop();
        pty.closeMaster();
    }

    const std::optional<int> status = tarvik.exitWithin(dlprogram::kEndMs);
    const std::string errors = tarvik.errorOutput();
    ASSERT_TRUE(status.has_value()) << "the run did not end: " << errors;
    if (c.failedLine == 0) {
        EXPECT_EQ(*status, 0) << errors;
        EXPECT_EQ(errors.find("tarvik:"), std::string::npos) << errors;
        EXPECT_NE(records().find("Status:              Download OK\r\n"), std::string::npos) << records();
        EXPECT_EQ(records().find("Download Fail"), std::string::npos) << records();
        return;
    }
    const std::string line = std::to_string(c.failedLine);
    EXPECT_EQ(*status, 1) << errors;
    EXPECT_TRUE(std::regex_search(errors, std::regex("tarvik: command file job.txt failed on line " + line +
                                                     ": port USB, PRINTER CLASS, OFF: Port:1\\.  "
                                                     "Unknown Device Type - no printer at ")))
        << errors;
    EXPECT_NE(records().find("Status:              Download Fail\r\nError:               Other\r\n"
                             "Script Line:         " +
                             line + "\r\n"),
              std::string::npos)
        << records();
    EXPECT_EQ(records().find("Download OK"), std::string::npos) << records();
}

INSTANTIATE_TEST_SUITE_P(
    EveryRestart, TarvikLinkRestart,
    ::testing::Values(LinkRestart{"ResetLastPrinterGone", {"[HEX] 1B 40", "[HEX] 1D FF"}, kReset, 2},
                      LinkRestart{"ResetLastPrinterBack", {"[HEX] 1B 40", "[HEX] 1D FF"}, "", 0},
                      LinkRestart{"FlashPrinterGone", {"[FLA] fw.bin"}, kReset, 1},
                      LinkRestart{"BootPrinterGone", {"[MES] boot", "[BOO] loader.pbt"}, kBootImage.substr(292), 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
