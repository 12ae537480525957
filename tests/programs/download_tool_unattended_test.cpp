// tarvik and kelvor in automatic mode, run as a user runs them, against the simulated printer on
// a pty that devices.ini names as the USB printer-class node: what reaches the printer, the exit
// status, standard error and the status record.

#include <gtest/gtest.h>

#include <string>

#include "tests/programs/download_tool_home.h"

namespace {

using dlprogram::DownloadToolHome;
using dlprogram::patterned;

const std::string kReset("\x1D\xFF", 2);

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

using DownloadToolUnattended = DownloadToolHome;

struct GoodRun {
    const char* name;
    const char* job;
    const char* file;
    size_t size;
    size_t resets; // 1D FF the printer gets: the flash download ends with one, a boot file with none
};

class TarvikGoodRun : public DownloadToolHome, public ::testing::WithParamInterface<GoodRun> {};

TEST_P(TarvikGoodRun, IsRecordedAsGoodWithOneResetAtMost) {
    const GoodRun& c = GetParam();
    printer.enableDownloads();
    const std::string image = patterned(c.size);
    home.write(c.file, image);
    home.write("job.txt", c.job);
    ASSERT_EQ(run(TARVIK_PATH, "TARVIK_HOME"), 0) << errors << records();
    EXPECT_EQ(errors.find("tarvik:"), std::string::npos) << errors;
    EXPECT_NE(records().find("Status:              Download OK\r\n"), std::string::npos) << records();
    EXPECT_EQ(records().find("Download Fail"), std::string::npos) << records();
    const std::string received = printer.received();
    EXPECT_EQ(countOf(received, kReset), c.resets);
    if (c.resets == 1) {
        EXPECT_EQ(received.substr(received.size() - 2), kReset);
    }
    if (std::string(c.name) == "Flash") {
        EXPECT_EQ(printer.downloads().flash.at(0), image);
    } else {
        EXPECT_EQ(received, image);
    }
}

INSTANTIATE_TEST_SUITE_P(Downloads, TarvikGoodRun,
                         ::testing::Values(GoodRun{"Flash", "[FLA] fw.bin\r\n", "fw.bin", 65536, 1},
                                           GoodRun{"Boot", "[BOO] loader.pbt\r\n", "loader.pbt", 300, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// An open retry count of 0 on the MODE line still opens the command file and the status file once.
TEST_F(DownloadToolUnattended, AnOpenRetryCountOfZeroStillRunsTheFile) {
    configure({"FILE, job.txt", "MODE, AUTO, Normal, Enable, , 0"});
    home.write("job.txt", "[HEX] 1B 40\r\n");
    ASSERT_EQ(run(TARVIK_PATH, "TARVIK_HOME"), 0) << errors;
    EXPECT_EQ(printer.received(), "\x1B\x40");
    EXPECT_NE(records().find("Status:              Download OK\r\n"), std::string::npos) << records();
}

TEST_F(DownloadToolUnattended, ATarvikRunThatFailsEndsNonZeroWithItsReason) {
    sim::DownloadSettings refusing;
    refusing.eraseReply = '\x15';
    printer.enableDownloads(refusing);
    home.write("fw.bin", patterned(65536));
    home.write("job.txt", "[HEX] 1B 40\r\n[FLA] fw.bin\r\n");
    EXPECT_EQ(run(TARVIK_PATH, "TARVIK_HOME"), 1);
    EXPECT_NE(errors.find("tarvik: command file job.txt failed on line 2"), std::string::npos) << errors;
    EXPECT_NE(records().find("Status:              Download Fail\r\n"), std::string::npos) << records();
    // The erase was refused: no sector was sent.
    EXPECT_TRUE(printer.downloads().blocks.empty());
}

TEST_F(DownloadToolUnattended, AKelvorFlashWithoutItsPrinterEndsAsAMissingPort) {
    // The lean build writes through the native driver only and never reads, so the printer on
    // the printer-class node is not its printer: the first step finds none and the run ends.
    home.write("fw.bin", patterned(65536));
    home.write("job.txt", "[TIM] 10\r\n[FLA] fw.bin\r\n");
    EXPECT_EQ(run(KELVOR_PATH, "KELVOR_HOME"), 3);
    EXPECT_NE(errors.find("kelvor: port USB: EnumDevError: 259"), std::string::npos) << errors;
    EXPECT_NE(records().find("Status:              Download Fail\r\n"), std::string::npos) << records();
    EXPECT_EQ(printer.received(), "");
}

} // namespace
