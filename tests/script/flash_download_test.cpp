/*
 * Exercises the flash firmware download against a scripted fake port. Each test starts a download
 * with startFlash or FlashDownload, drives it to its end with finish, then checks the exact
 * writes, the console lines, the read modes and the per-port state left in FlashDlRec and
 * work(port). The indices used below follow one layout: three opening writes (enter, top sector,
 * erase), then for each sector one sector command and 256 blocks of 256 bytes, each block taking
 * two writes with the data second, and a reset at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine_state/port_state.h"
#include "script/download_record.h"
#include "script/flash_download.h"
#include "tests/script/download_fixture.h"

namespace {

using FlashDownloadTest = DownloadTest;

TEST_F(FlashDownloadTest, OneSectorImageGoesOutBlockByBlockAndEndsWithAReset) {
    const std::string image = patternBytes(kSector);
    auto port = addTimedPort(1);
    answerFlash(*port, image);

    ASSERT_TRUE(startFlash(1, file("fw.bin", image)));
    ASSERT_TRUE(finish(1));

    EXPECT_EQ(port->writes, goodRun(image));
    EXPECT_EQ(out.lines,
              (std::vector<std::string>{"Port 1 File Size is: 65536",
                                        "Port 1 Number of Sectors to download is: 1",
                                        "Port 1 Erasing Flash ", "Downloading Port 1 Sector: 0",
                                        "Reseting Port 1 Printer"}));
    // The command, the erase and the sector are read to their count; the blocks of a sector
    // keep the read going, except the sector's last.
    EXPECT_EQ(port->count("ReadComm 2"), 4);
    // A sector of 65536 bytes has 256 blocks; all but the last keep the read going, so 256 − 1 =
    // 255.
    EXPECT_EQ(port->count("ReadComm 3"), 255);
    // The whole run sets exactly one watchdog entry, for port 1 with 300, rather than one per
    // step.
    EXPECT_EQ(windows.watchdogs, (std::vector<std::pair<int, int>>{{1, 300}}));
    // A pause after entering the download, and before the reset.
    const auto& t = port->writeTimes;
    EXPECT_GE(t[1] - t[0], 100);
    EXPECT_GE(t.back() - t[t.size() - 2], 1500);
    // After a clean end the record is inactive, its file is closed and the stop flag is clear, so
    // the port can start another download.
    EXPECT_FALSE(FlashDlRec[1].Active);
    EXPECT_FALSE(fileOpen(FlashDlRec[1]));
    EXPECT_FALSE(work(1).PortStopFlag);
}

TEST_F(FlashDownloadTest, PartialLastSectorIsPaddedWithFF) {
    // kSector + 300 bytes need two sectors; the second holds only 300 file bytes, 256 in block 0
    // and 44 in block 1.
    const std::string image = patternBytes(kSector + 300, 7);
    auto port = addPort(1);
    answerFlash(*port, image);

    ASSERT_TRUE(startFlash(1, file("fw.bin", image)));
    ASSERT_TRUE(finish(1));

    const std::vector<std::string> expected = goodRun(image);
    EXPECT_EQ(port->writes, expected);
    // Three opening writes, then per sector one command and 512 writes for 256 two-write blocks,
    // then the reset: 3 + 2 × 513 + 1 = 1030.
    ASSERT_EQ(port->writes.size(), 3u + 2 * (1 + 512) + 1);
    // Sector 1, block 1: the last 44 bytes of the file, then FF.
    const std::string& block = port->writes[3 + 513 + 4];
    // The block is still a full 256 bytes: 44 file bytes, then 212 bytes of 0xFF.
    EXPECT_EQ(block, image.substr(kSector + 256) + std::string(212, '\xff'));
    EXPECT_TRUE(said("Downloading Port 1 Sector: 1"));
}

TEST_F(FlashDownloadTest, SectorCountCoversTheWholeImageAndRefusesWhatCannotBeFlashed) {
    struct Case {
        uintmax_t size;
        int sectors; // 0: refused
        std::vector<std::string> lines;
    };
    const std::string refusal = "Invalid file name.  Download aborted";
    // The table fixes the boundaries. 99 bytes is refused before any sector count is shown, and
    // 100 through 32768 bytes count 0 sectors and are refused. 65537 bytes, one byte past a whole
    // sector, needs 2. 255 sectors (255 × 65536 = 16711680 bytes) is the largest accepted, and one
    // byte more is an overflow.
    const std::vector<Case> cases = {
        {99, 0, {"Port 1 File Size is: 99", refusal}},
        {100, 0, {"Port 1 File Size is: 100", "Port 1 Number of Sectors to download is: 0", refusal}},
        {32768, 0, {"Port 1 File Size is: 32768", "Port 1 Number of Sectors to download is: 0", refusal}},
        {32769, 1, {"Port 1 File Size is: 32769", "Port 1 Number of Sectors to download is: 1"}},
        {65537, 2, {"Port 1 File Size is: 65537", "Port 1 Number of Sectors to download is: 2"}},
        {98304, 2, {"Port 1 File Size is: 98304", "Port 1 Number of Sectors to download is: 2"}},
        {163840, 3, {"Port 1 File Size is: 163840", "Port 1 Number of Sectors to download is: 3"}},
        {255 * kSector, 255,
         {"Port 1 File Size is: 16711680", "Port 1 Number of Sectors to download is: 255"}},
        {255 * kSector + 1, 0,
         {"Port 1 File Size is: 16711681", "Internal Flash Download Error 6: Overflow"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        out.lines.clear();
        // The file is created empty and then resized, so its length is exact while its content is
        // zeros; only the size is under test here.
        const std::string path = folder.write("fw.bin", "");
        std::filesystem::resize_file(path, c.size);

        // Called without any port: starting only opens the file, counts the sectors and queues the
        // enter command, as WaitOutputBytes and ExpectedCount show.
        const bool started = FlashDownload(1, false, "fw.bin");
        EXPECT_EQ(started, c.sectors != 0);
        EXPECT_EQ(out.lines, c.lines);
        EXPECT_EQ(FlashDlRec[1].Active, started);
        EXPECT_EQ(work(1).FlashDlActive, started);
        if (!started) {
            EXPECT_FALSE(fileOpen(FlashDlRec[1]));
            continue;
        }
        EXPECT_EQ(FlashDlRec[1].SectorCount, c.sectors);
        EXPECT_EQ(WaitOutputBytes, kEnter);
        EXPECT_EQ(ExpectedCount, 0);
        // Aborting returns false and clears Active, so the next case starts from nothing.
        EXPECT_FALSE(FlashDownload(1, true, "")); // abort, to start the next case afresh
        EXPECT_FALSE(FlashDlRec[1].Active);
    }
}

TEST_F(FlashDownloadTest, RefusedImageSendsNothing) {
    auto port = addPort(1);
    // A missing file and a 20000-byte file, which counts 0 sectors, both fail at the start.
    EXPECT_FALSE(startFlash(1, "missing.bin"));
    EXPECT_FALSE(startFlash(1, file("small.bin", patternBytes(20000))));
    // A few passes show that a refused download leaves nothing queued that could later reach the
    // port.
    passes(5);
    EXPECT_TRUE(port->writes.empty());
    EXPECT_TRUE(windows.watchdogs.empty());
    const std::string missing = folder.file("missing.bin");
    EXPECT_EQ(out.lines,
              (std::vector<std::string>{"Can't find " + missing, "Error Opening File",
                                        "File Name: " + missing, "Port 1 File Size is: 20000",
                                        "Port 1 Number of Sectors to download is: 0",
                                        "Invalid file name.  Download aborted"}));
}

TEST_F(FlashDownloadTest, TopSectorReplyIsOneOfTheKnownSizesOrTheConfiguredOne) {
    struct Case {
        int reply;
        int16_t flashSectors;
        bool accepted;
    };
    // 0x20 is 32, so it is accepted only when FlashSectors is 32. 0x3E is neither a listed size
    // nor FlashSectors, so it is refused.
    for (const Case& c : {Case{0x3F, 999, true}, Case{0x1F, 999, true}, Case{0x0F, 999, true},
                          Case{0x07, 999, true}, Case{0x20, 32, true}, Case{0x20, 999, false},
                          Case{0x3E, 999, false}}) {
        SCOPED_TRACE(c.reply);
        // Each case resets the downloads, ports and lines so that the previous case's record and
        // port do not leak into it.
        resetDownloads();
        PortCollection.clear();
        out.lines.clear();
        FlashSectors = c.flashSectors;
        const std::string image = patternBytes(kSector);
        auto port = addPort(1);
        answerFlash(*port, image, c.reply);

        ASSERT_TRUE(startFlash(1, file("fw.bin", image)));
        ASSERT_TRUE(finish(1));
        if (c.accepted) {
            EXPECT_EQ(port->writes, goodRun(image));
            continue;
        }
        // A refused top-sector reply skips the erase and every sector; the printer is reset
        // straight away.
        EXPECT_EQ(port->writes, (std::vector<std::string>{kEnter, kTopSector, kReset}));
        // The reply is reported in decimal, for example 0x3E as 62.
        EXPECT_TRUE(said("Port 1 Invalid top sector #: " + std::to_string(c.reply)));
    }
}

TEST_F(FlashDownloadTest, WrongReplyAbortsAndResetsThePrinter) {
    struct Case {
        const char* name;
        std::string refused;   // the write the printer answers with 15
        size_t writesBefore;   // writes up to and including it
        std::string line;
    };
    const std::string image = patternBytes(kSector, 3);
    // writesBefore counts up to the refused write. The erase is the third write and the first
    // sector command the fourth. Block 5's data is write 4 + 2 × 6 = 16, since blocks 0 through 5
    // take two writes each.
    const std::vector<Case> cases = {
        {"erase", kErase, 3, "Port 1 Flash Erase Failed"},
        {"sector", sectorCommand(0), 4, "Port 1 Unknown Response to Erase Flash Command"},
        {"block", image.substr(256 * 5, 256), 4 + 12, "Port 1 Download sector response status error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDownloads();
        PortCollection.clear();
        out.lines.clear();
        windows.watchdogs.clear();
        auto port = addPort(1);
        answerFlash(*port, image);
        // Overrides the answer for just that one write, so the failure lands at a chosen step.
        port->replyTo(c.refused, {kNak});

        ASSERT_TRUE(startFlash(1, file("fw.bin", image)));
        ASSERT_TRUE(finish(1));

        // After the refused write nothing is sent except the reset.
        ASSERT_EQ(port->writes.size(), c.writesBefore + 1);
        EXPECT_EQ(port->writes[c.writesBefore - 1], c.refused);
        EXPECT_EQ(port->writes.back(), kReset);
        // Only the last three lines are compared, since the lines before them depend on how far
        // the run got.
        const std::vector<std::string> end(out.lines.end() - 3, out.lines.end());
        EXPECT_EQ(end, (std::vector<std::string>{c.line, "Port 1 Download Aborted: ",
                                                 "Reseting Port 1 Printer"}));
        EXPECT_EQ(windows.watchdogs, (std::vector<std::pair<int, int>>{{1, 300}}));
        EXPECT_FALSE(FlashDlRec[1].Active);
        EXPECT_FALSE(work(1).FlashDlActive);
    }
}

TEST_F(FlashDownloadTest, RunningDownloadIgnoresANewFileName) {
    const std::string image = patternBytes(kSector);
    file("fw.bin", image);
    ASSERT_TRUE(FlashDownload(1, false, "fw.bin"));
    EXPECT_EQ(WaitOutputBytes, kEnter);
    ASSERT_TRUE(FlashDownload(1, false, "other.bin")); // the next step, not a new download
    EXPECT_EQ(WaitOutputBytes, kTopSector);
    EXPECT_EQ(ExpectedCount, 1);
    // The step after the enter queues kTopSector with ExpectedCount 1 under STOP_R_NUM, and
    // other.bin is never looked up.
    EXPECT_EQ(ReadStopMode, STOP_R_NUM);
    EXPECT_FALSE(said("Can't find " + folder.file("other.bin")));
}

} // namespace
