#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/dltool/fixture_text.h"
#include "tests/programs/download_tool_home.h"

namespace {

// Generous: it only catches a run that does not end.
constexpr int kRunMs = 30000;

using dlprogram::steadyMs;

std::string hexPairs(const std::string& bytes) {
    std::string text;
    char pair[4];
    for (unsigned char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02X ", c);
        text += pair;
    }
    return text;
}

int occurrences(const std::string& all, const std::string& part) {
    int count = 0;
    for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + part.size()))
        ++count;
    return count;
}

// tarvik in automatic mode against the simulated printer on a pty that devices.ini names as the
// USB printer-class node. The command files live in a folder of their own, apart from the
// program folder.
class TarvikDownload : public dlprogram::DownloadToolHome {
protected:
    ~TarvikDownload() override { printer.stop(); }

    // Writes a file of lines ending in CR LF into the jobs folder; its absolute path.
    std::string job(const std::string& name, const std::vector<std::string>& lines) const {
        return jobs.write(name, dltest::crlfLines(lines));
    }

    // Runs tarvik with `startup` as the [STA] lines of cfgDlall.txt and `drives` as the [Drives]
    // lines of devices.ini, to its end; its exit status.
    std::optional<int> run(const std::vector<std::string>& startup, const std::vector<std::string>& drives = {}) {
        std::string devices = "[Devices]\r\nUSBLP=" + pty.slavePath() + "\r\n[Drives]\r\n";
        for (const std::string& line : drives)
            devices += line + "\r\n";
        home.write("devices.ini", devices);
        configure(startup);
        return DownloadToolHome::run(TARVIK_PATH, "TARVIK_HOME", kRunMs);
    }

    testsupport::TempFolder jobs;
};

TEST_F(TarvikDownload, ALongReplyIsTakenAtOnceIntoAnAbsoluteDataFile) {
    std::string reply;
    for (int i = 0; i < 8000; ++i)
        reply += static_cast<char>(i * 31 % 256);
    printer.addRule("\x1D\x49\x41", reply);
    int64_t requestedAt = 0;
    printer.setWriteObserver([&requestedAt](const sim::WriteRecord& record) {
        if (record.bytes.find("\x1D\x49\x41") != std::string::npos)
            requestedAt = record.atMs;
    });
    const std::string dataFile = jobs.file("out/data.txt");
    std::filesystem::create_directory(jobs.file("out"));
    const std::string file = job("job5.txt", {"[DAT] " + dataFile, "[GET] 1d 49 41"});

    std::optional<int> status;
    std::thread runner([&] { status = run({"FILE, " + file}); });
    int64_t writtenAt = 0;
    for (int64_t until = steadyMs() + kRunMs; writtenAt == 0 && steadyMs() < until;) {
        if (std::filesystem::exists(dataFile))
            writtenAt = steadyMs();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    runner.join();
    EXPECT_EQ(status, 0) << errors;
    ASSERT_NE(writtenAt, 0);
    ASSERT_NE(requestedAt, 0);
    // The request is answered at once; the data wait then ends a second after the last byte.
    // Everything else the run does with the reply takes well under a second.
    EXPECT_LT(writtenAt - requestedAt, 1000 + 1000);
    RecordProperty("request_to_data_file_ms", static_cast<int>(writtenAt - requestedAt));

    const std::string data = testsupport::TempFolder::read(dataFile);
    EXPECT_NE(data.find(", IdAll, 1d 49 41, " + hexPairs(reply) + "\r\n"), std::string::npos)
        << data.substr(0, 200);
    EXPECT_NE(records().find("File:                job5.txt\r\nStatus:              Download OK"),
              std::string::npos);
}

TEST_F(TarvikDownload, AHexLineOfAHundredThousandPairsLeavesWhole) {
    std::string line = "[HEX]";
    std::string bytes;
    for (int i = 0; i < 100000; ++i) {
        const auto byte = static_cast<unsigned char>(i * 7 + i / 256);
        char pair[4];
        std::snprintf(pair, sizeof pair, " %02x", byte);
        line += pair;
        bytes += static_cast<char>(byte);
    }
    job("long.txt", {line, "[HEX] 1D 49"});
    // The command file is named by a drive letter that devices.ini maps to its folder.
    EXPECT_EQ(run({"FILE, J:\\long.txt"}, {"J=" + jobs.path()}), 0) << errors;
    ASSERT_TRUE(printer.waitForReceived(bytes.size() + 2, 5000));
    EXPECT_EQ(printer.received(), bytes + "\x1D\x49");
    EXPECT_NE(records().find("File:                long.txt\r\nStatus:              Download OK"),
              std::string::npos);
}

TEST_F(TarvikDownload, NestedFilesAndTheNextFileEachRunOnceAndRecordTheirOwnResult) {
    job("sub.txt", {"[HEX] 03"});
    const std::string pre = job("pre.txt", {"[HEX] 01", "[CON] sub.txt", "[DEL] 3", "[HEX] 02"});
    const std::string main = job("main.txt", {"[HEX] 04"});
    EXPECT_EQ(run({"PRE, " + pre, "FILE, " + main}), 0) << errors;
    ASSERT_TRUE(printer.waitForReceived(4, 5000));
    EXPECT_EQ(printer.received(), "\x01\x03\x02\x04");
    const std::string all = records();
    EXPECT_EQ(occurrences(all, "DL Status Record:"), 3) << all;
    const size_t sub = all.find("File:                sub.txt\r\nStatus:              Download OK");
    const size_t outer = all.find("File:                pre.txt\r\nStatus:              Download OK");
    const size_t next = all.find("File:                main.txt\r\nStatus:              Download OK");
    EXPECT_LT(sub, outer);
    EXPECT_LT(outer, next);
    EXPECT_NE(next, std::string::npos);
}

TEST_F(TarvikDownload, AnExpectedReplyInLowerCaseMatches) {
    printer.addRule("\x10\x04\x01", "\x16\x0A");
    const std::string file = job("status.txt", {"[EXP] 16 0a", "[STA] ON 10 04 01", "[HEX] 02"});
    EXPECT_EQ(run({"FILE, " + file}), 0) << errors;
    ASSERT_TRUE(printer.waitForReceived(4, 5000));
    EXPECT_EQ(printer.received(), "\x10\x04\x01\x02");
    const std::string all = records();
    EXPECT_NE(all.find("File:                status.txt\r\nStatus:              Download OK"), std::string::npos)
        << all;
    EXPECT_EQ(all.find("Download Fail"), std::string::npos) << all;
}

} // namespace
