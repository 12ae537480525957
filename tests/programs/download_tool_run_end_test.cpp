// How automatic runs of tarvik and kelvor end, run as a user runs them against the simulated
// printer on the USB printer-class node: the exit status and its reason on standard error for
// every way a run can end, a status record that cannot be written, command files longer than a
// 16-bit line count, and a data wait against a printer that never stops sending.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/dltool/fixture_text.h"
#include "tests/programs/download_tool_home.h"

namespace {

using dlprogram::DownloadToolHome;
using dlprogram::steadyMs;

const std::string kReset("\x1D\xFF", 2);

// What the printer got once `expected` has had time to arrive: a byte too many shows as well.
std::string receivedAfter(const sim::SimPrinter& printer, const std::string& expected) {
    printer.waitForReceived(expected.size(), 5000);
    return printer.received();
}

struct RunEnd {
    const char* name;
    bool lean;                       // kelvor, else tarvik
    bool printerAttached;            // devices.ini names the simulated printer's node
    std::vector<std::string> job;    // job.txt; none: the file is missing
    int exit;
    const char* reason;              // on standard error; "" for none from the program
    std::string printerGets;
};

class DownloadToolRunEnd : public DownloadToolHome, public ::testing::WithParamInterface<RunEnd> {};

TEST_P(DownloadToolRunEnd, ExitsWithItsStatusAndReason) {
    const RunEnd& c = GetParam();
    if (!c.printerAttached)
        home.write("devices.ini", "[Devices]\r\nUSBLP=" + home.file("no-printer-*") + "\r\nUSBVID=FFFE\r\n");
    configure({"FILE, " + home.file("job.txt")});
    if (!c.job.empty())
        home.write("job.txt", dltest::crlfLines(c.job));
    EXPECT_EQ(c.lean ? run(KELVOR_PATH, "KELVOR_HOME") : run(TARVIK_PATH, "TARVIK_HOME"), c.exit);
    if (std::string(c.reason).empty()) {
        EXPECT_EQ(errors.find(c.lean ? "kelvor:" : "tarvik:"), std::string::npos) << errors;
    } else {
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
    }
    EXPECT_NE(records().find(c.exit == 0 ? "Download OK" : "Download Fail"), std::string::npos) << records();
    EXPECT_EQ(receivedAfter(printer, c.printerGets), c.printerGets);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, DownloadToolRunEnd,
    ::testing::Values(
        // A failed run ends with the printer reset.
        RunEnd{"TarvikFileMissing", false, true, {}, 2, "tarvik: Invalid File Name ", kReset},
        RunEnd{"TarvikWithoutAPrinter", false, false, {"[HEX] 1B 40"}, 3,
               "tarvik: port USB, PRINTER CLASS, OFF: Port:1.  Unknown Device Type - no printer at ", ""},
        // kelvor reaches its printer on the native driver only: the printer-class node is no
        // printer of its.
        RunEnd{"KelvorSendingNothing", true, true, {"[MES] nothing to send", "[DEL] 1"}, 0, "", ""},
        RunEnd{"KelvorStatusLineInError", true, true, {"[STA] ONE 1D 49"}, 1,
               "kelvor: command file job.txt failed on line 1: status check ONE is neither ON nor OFF", ""},
        RunEnd{"KelvorFileMissing", true, true, {}, 2, "kelvor: Invalid File Name ", ""},
        RunEnd{"KelvorWithoutItsPrinter", true, true, {"[MES] first", "[HEX] 1B 40"}, 3,
               "kelvor: port USB: EnumDevError: 259 - no printer on the native USB driver", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnwritableRecord {
    const char* name;
    std::vector<std::string> keys;  // the cfgDlall.txt keys naming command files: PRE, FILE, POST
    std::vector<std::string> job;
    const char* reason;             // the run's own reason before the record's, "" for none
    std::string printerGets;
};

class TarvikUnwritableRecord : public DownloadToolHome, public ::testing::WithParamInterface<UnwritableRecord> {};

TEST_P(TarvikUnwritableRecord, FailsTheRunWithTheFileAndTheSystemsReason) {
    const UnwritableRecord& c = GetParam();
    const std::string statusFile = home.file("missing/DLStatus.txt");
    std::vector<std::string> config{"STATUS, " + statusFile};
    for (const std::string& key : c.keys)
        config.push_back(key + ", " + home.file(key == "PRE" ? "pre.txt" : key == "POST" ? "post.txt" : "job.txt"));
    configure(config);
    home.write("pre.txt", "[HEX] 01\r\n");
    home.write("job.txt", dltest::crlfLines(c.job));
    home.write("post.txt", "[HEX] 03\r\n");

    EXPECT_EQ(run(TARVIK_PATH, "TARVIK_HOME"), 1);
    EXPECT_NE(errors.find(std::string("tarvik: ") + c.reason + "status file " + statusFile +
                          " could not be written: No such file or directory"),
              std::string::npos)
        << errors;
    EXPECT_EQ(receivedAfter(printer, c.printerGets), c.printerGets);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TarvikUnwritableRecord,
    ::testing::Values(
        // The pre-file's record fails: the file and the post-file are not run.
        UnwritableRecord{"PreFileFileAndPostFile", {"PRE", "FILE", "POST"}, {"[HEX] 02"}, "", "\x01"},
        UnwritableRecord{"FileAlone", {"FILE"}, {"[HEX] 02"}, "", "\x02"},
        // A failed run names its own reason first; the printer is reset after it as always.
        UnwritableRecord{"FailedFile", {"FILE"}, {"[HEX] 02", "[HEX] 1D 123"},
                         "command file job.txt failed on line 2: Invalid Hex Input: 1D 123; ", "\x02" + kReset}),
    [](const auto& info) { return std::string(info.param.name); });

// A command file whose loop lies beyond line 32,767, with `after` following it.
std::vector<std::string> longLoopFile(const std::vector<std::string>& after = {}) {
    std::vector<std::string> lines{"[HEX] 01"};
    lines.insert(lines.end(), 33000, "' comment");
    lines.insert(lines.end(), {"[UTI] LOOP 3", "[HEX] 0A", "[UTI] LOOP NEXT", "[HEX] 02"});
    lines.insert(lines.end(), after.begin(), after.end());
    return lines;
}

struct LongFile {
    const char* name;
    std::vector<std::string> job;
    bool nested; // job.txt runs the long file twice, from a loop of its own
    int exit;
    const char* reason;
    std::string printerGets;
};

class TarvikLongFile : public DownloadToolHome, public ::testing::WithParamInterface<LongFile> {};

TEST_P(TarvikLongFile, LoopsAndLineNumbersKeepTheirPlace) {
    const LongFile& c = GetParam();
    if (c.nested) {
        home.write("long.txt", dltest::crlfLines(c.job));
        home.write("job.txt", dltest::crlfLines({"[UTI] LOOP 2", "[CON] " + home.file("long.txt"), "[UTI] LOOP NEXT"}));
    } else {
        home.write("job.txt", dltest::crlfLines(c.job));
    }
    configure({"FILE, " + home.file("job.txt")});
    EXPECT_EQ(run(TARVIK_PATH, "TARVIK_HOME"), c.exit);
    EXPECT_EQ(receivedAfter(printer, c.printerGets), c.printerGets);
    if (c.exit == 0) {
        EXPECT_EQ(errors.find("tarvik:"), std::string::npos) << errors;
    } else {
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_NE(records().find("Script Line:         33006\r\n"), std::string::npos) << records();
    }
}

INSTANTIATE_TEST_SUITE_P(
    PastTheSixteenBitCount, TarvikLongFile,
    ::testing::Values(LongFile{"Loop", longLoopFile(), false, 0, "", "\x01\x0A\x0A\x0A\x02"},
                      LongFile{"NestedInALoop", longLoopFile(), true, 0, "",
                               "\x01\x0A\x0A\x0A\x02\x01\x0A\x0A\x0A\x02"},
                      LongFile{"FailingAfterTheLoop", longLoopFile({"[HEX] 1D 123"}), false, 1,
                               "tarvik: command file job.txt failed on line 33006: Invalid Hex Input: 1D 123",
                               "\x01\x0A\x0A\x0A\x02" + kReset}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadToolHome, ADataWaitOnAPrinterThatKeepsSendingEndsAtTheTimeOut) {
    constexpr int64_t kTimeoutMs = 2000;
    std::atomic<int64_t> requestedAt{0};
    printer.setWriteObserver([&requestedAt](const sim::WriteRecord& record) {
        if (record.bytes.find("\x1D\x49\x41") != std::string::npos)
            requestedAt = steadyMs();
    });
    std::atomic<bool> ended{false};
    // From the request on, an unsolicited byte every few milliseconds.
    std::thread chatter([&] {
        while (!ended) {
            if (requestedAt != 0)
                printer.send("\x55");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    home.write("job.txt", dltest::crlfLines({"[TIM] 20", "[GET] 1D 49 41"}));

    const std::optional<int> status = run(TARVIK_PATH, "TARVIK_HOME", 30000);
    const int64_t endedAt = steadyMs();
    ended = true;
    chatter.join();
    EXPECT_EQ(status, 1);
    ASSERT_NE(requestedAt, 0);
    // The wait itself lasts the time-out; the margin covers the run's end and the program's.
    EXPECT_GE(endedAt - requestedAt, kTimeoutMs - 100);
    EXPECT_LT(endedAt - requestedAt, kTimeoutMs + 8000);
    EXPECT_NE(errors.find("tarvik: command file job.txt failed on line 2: Timeout"), std::string::npos) << errors;
    EXPECT_NE(records().find("Status:              Download Fail\r\nError:               Timeout\r\n"
                             "Script Line:         2\r\n"),
              std::string::npos)
        << records();
}

} // namespace
