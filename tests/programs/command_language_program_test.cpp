// What the command language reference promises, run through the real programs against the
// simulated printer: which lines end a command file, what a data request does in binary-build
// mode, and how the program language of pelcor's scripts writes numbers.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/programs/download_tool_home.h"
#include "tests/programs/pelcor_folder.h"
#include "tests/support/program_process.h"

namespace {

using namespace std::string_literals;

// Generous: it only catches a program that does not end.
constexpr int kEndMs = 30000;

const std::string kReset("\x1D\xFF", 2);

// Lines whose reading differs between pelcor's scripts and the command files: a header with no
// blank after its "]", a line that starts with blanks, and text after a closing quote mark.
const std::string kLineForms = "[HEX] \"Hi[1B 21 00]\"\r\n"
                               "[HEX]1B 40\r\n"
                               "  1B 41\r\n"
                               "\"Hi\" 0A\r\n";

// tarvik in automatic mode running a job against the printer on a pty named as its USB node.
class TarvikJob : public dlprogram::DownloadToolHome {
protected:
    std::optional<int> runJob(const std::string& job) {
        home.write("job.txt", job);
        return run(TARVIK_PATH, "TARVIK_HOME");
    }

    bool recordedGood() const {
        return records().find("Download OK") != std::string::npos &&
               records().find("Download Fail") == std::string::npos;
    }
};

struct EndingDownload {
    const char* name;
    const char* line;
    const char* file;
    size_t size;
};

class TarvikEndingDownload : public TarvikJob, public ::testing::WithParamInterface<EndingDownload> {};

TEST_P(TarvikEndingDownload, EndsTheCommandFileWithAGoodRecord) {
    const EndingDownload& c = GetParam();
    printer.enableDownloads();
    const std::string image = dlprogram::patterned(c.size);
    home.write(c.file, image);
    ASSERT_EQ(runJob(std::string("[HEX] 1B 40\r\n") + c.line + "\r\n[HEX] 1B 42\r\n"), 0) << errors << records();
    EXPECT_TRUE(recordedGood()) << records();
    const std::string received = printer.received();
    ASSERT_TRUE(received.starts_with("\x1B\x40"));
    if (std::string(c.name) == "Flash") {
        // The flash ends with the printer's reset; nothing follows it.
        EXPECT_EQ(printer.downloads().flash.at(0), image);
        EXPECT_TRUE(received.ends_with(kReset)) << received.size();
    } else {
        EXPECT_EQ(received, "\x1B\x40" + image);
    }
}

INSTANTIATE_TEST_SUITE_P(Downloads, TarvikEndingDownload,
                         ::testing::Values(EndingDownload{"Flash", "[FLA] fw.bin", "fw.bin", 65536},
                                           EndingDownload{"Boot", "[BOO] loader.pbt", "loader.pbt", 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TarvikJob, AResetLineWaitsForThePrinterAndTheFileGoesOn) {
    ASSERT_EQ(runJob("[HEX] 1B 40\r\n[HEX] 1D FF\r\n[HEX] 1B 41\r\n"), 0) << errors << records();
    EXPECT_TRUE(recordedGood()) << records();
    EXPECT_EQ(printer.received(), "\x1B\x40" + kReset + "\x1B\x41");
    // The next line goes out once the link has been restarted: 0.8 s, then 8 s. The two waits
    // and the printer's clock count whole milliseconds, so each may read up to one short.
    const auto writes = printer.writes();
    ASSERT_GE(writes.size(), 2U);
    EXPECT_GE(writes.back().atMs - writes.front().atMs, 8800 - 3);
}

TEST_F(TarvikJob, ADataRequestInBinaryBuildModeIsMadeAndLeavesNoRecord) {
    const std::string request("\x1D\x49\x44", 3);
    printer.addRule(request, "SN0042");
    ASSERT_EQ(runJob("[SAV] build.bin\r\n[DEL] 5\r\n[DAT] data.txt\r\n[GET] 1D 49 44\r\n[TIM] 300\r\n"), 0)
        << errors << records();
    EXPECT_EQ(printer.received(), request);
    EXPECT_EQ(testsupport::TempFolder::read(home.file("build.bin")), std::string("\x1B\x01\x05\x00\x1B\x07\x2C\x01", 8));
    const std::string data = testsupport::TempFolder::read(home.file("data.txt"));
    EXPECT_NE(data.find("1D 49 44"), std::string::npos) << data;
    // The reply as the response box shows it: in hex until a SETU word says otherwise.
    EXPECT_NE(data.find("53 4E 30 30 34 32"), std::string::npos) << data;
}

TEST_F(TarvikJob, HeaderBlanksAndQuotedTextAreReadAsDocumented) {
    ASSERT_EQ(runJob(kLineForms), 0) << errors << records();
    EXPECT_EQ(printer.received(), "Hi\x1B\x21\x00\n" "\x1B\x40" "Hi\n"s);
}

// pelcor running `script` from its command line on COM1, a pty to the printer; what the
// printer got once the program ended.
std::string pelcorSends(const std::string& script, size_t expectedSize) {
    PelcorOnPty folder;
    folder.home.write("script.txt", script);
    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.home.path(), {"script.txt"});
    EXPECT_TRUE(pelcor.started());
    EXPECT_EQ(pelcor.exitWithin(kEndMs), 0) << pelcor.errorOutput();
    folder.printer.waitForReceived(expectedSize, 2000);
    return folder.printer.received();
}

TEST(PelcorScriptLines, HeaderBlanksAndQuotedTextAreReadAsDocumented) {
    // "[HEX]1B 40" loses the character after "]"; the blanks in front of 1B 41 are dropped; the
    // text after the closing quote belongs to the text.
    const std::string expected = "Hi\x1B\x21\x00\n" "\x0B\x40" "\x1B\x41" "Hi\" 0A\n"s;
    EXPECT_EQ(pelcorSends(kLineForms, expected.size()), expected);
}

TEST(PelcorProgramLanguage, NumberOperandsAreDecimalOrAmpersandHHex) {
    // =0x1B is no number the language knows: it counts as 0.
    const std::string script = "[PRO]\r\n"
                               "CLEAR x x x x\r\n"
                               "SET n =&H1B x x\r\n"
                               "ADD n =10 m x\r\n"
                               "PRINT m =\"|\" =0x1B =\"|\"\r\n"
                               "[HEX] 0A\r\n";
    EXPECT_EQ(pelcorSends(script, 6), "37|0|\n");
}

} // namespace
