/*
 * Checks boot downloads started with startBoot on the DownloadTest fixture. The file is written
 * raw in fixed-size pieces with timed pauses and no reads. A missing or short file is refused
 * before any byte goes out, and a relative name is completed from the port's default path. Each
 * check follows the port's recorded writes and times, the console lines in out.lines, the
 * watchdogs, and the port's BootDlRec entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine_state/port_state.h"
#include "script/download_record.h"
#include "tests/script/download_fixture.h"

namespace {

using BootDownloadTest = DownloadTest;

std::vector<size_t> sizesOf(const std::vector<std::string>& writes) {
    std::vector<size_t> sizes;
    for (const std::string& w : writes)
        sizes.push_back(w.size());
    return sizes;
}

std::string joined(const std::vector<std::string>& writes) {
    std::string all;
    for (const std::string& w : writes)
        all += w;
    return all;
}

TEST_F(BootDownloadTest, FileGoesOutRawWithItsPausesAndNoReplies) {
    struct Case {
        size_t size;
        std::vector<size_t> writes;
    };
    // The sizes trace the split: 3 bytes, then 5, then 256-byte pieces and a shorter remainder.
    // For example 600 = 3 + 5 + 256 + 256 + 80, while 520 ends on a whole piece and has no
    // remainder.
    for (const Case& c : {Case{264, {3, 5, 256}}, Case{600, {3, 5, 256, 256, 80}},
                          Case{520, {3, 5, 256, 256}}}) {
        SCOPED_TRACE(c.size);
        // Each case starts from empty downloads, ports, lines and watchdogs, so the checks see
        // only this case's output. LoaderRam 1000 is the pause checked before the third write.
        resetDownloads();
        PortCollection.clear();
        out.lines.clear();
        windows.watchdogs.clear();
        LoaderRam = 1000;
        const std::string boot = patternBytes(c.size, static_cast<uint32_t>(c.size));
        auto port = addTimedPort(1);

        ASSERT_TRUE(startBoot(1, file("loader.pbt", boot)));
        ASSERT_TRUE(finish(1));
        const int64_t ended = platform::clock().nowMs();

        EXPECT_EQ(sizesOf(port->writes), c.writes);
        EXPECT_EQ(joined(port->writes), boot);
        // Neither of these reads is called, so the boot file's progress depends on timing alone
        // and never on a reply.
        EXPECT_EQ(port->count("ReadComm 2") + port->count("ReadComm 3"), 0);
        EXPECT_EQ(out.lines,
                  (std::vector<std::string>{"Port 1 Downloading Boot loader.pbt",
                                            "Port 1 Download File loader.pbt is Complete"}));
        EXPECT_EQ(windows.watchdogs, (std::vector<std::pair<int, int>>{{1, 300}}));
        const auto& t = port->writeTimes;
        EXPECT_GE(t[1] - t[0], 100);
        EXPECT_GE(t[2] - t[1], 1000); // LOADERRAM before byte 9
        EXPECT_GE(ended - t.back(), 1500);
        EXPECT_FALSE(BootDlRec[1].Active);
        EXPECT_FALSE(fileOpen(BootDlRec[1]));
    }
}

TEST_F(BootDownloadTest, RefusesAMissingOrShortFileWithoutSendingAnything) {
    auto port = addPort(1);
    EXPECT_FALSE(startBoot(1, "missing.pbt"));
    const std::string shortFile = file("short.pbt", patternBytes(255));
    // 255 bytes is refused as "Invalid Boot File", while the passing cases above hold 264 bytes or
    // more.
    EXPECT_FALSE(startBoot(1, shortFile));
    passes(3);

    EXPECT_TRUE(port->writes.empty());
    const std::string missing = folder.file("missing.pbt");
    const std::string full = folder.file("short.pbt");
    EXPECT_EQ(out.lines,
              (std::vector<std::string>{"Can't find " + missing, "Error Opening " + missing,
                                        "Invalid Boot File",
                                        "Port 1 Download File " + full + " Aborted"}));
    EXPECT_FALSE(BootDlRec[1].Active);
    EXPECT_FALSE(fileOpen(BootDlRec[1]));
}

TEST_F(BootDownloadTest, RelativeNameIsCompletedWithTheDefaultPath) {
    testsupport::TempFolder other;
    other.write("sub/loader.pbf", patternBytes(300));
    // The default path is taken from a script file's name, so "sub\\loader.pbf", with its
    // backslash separator, resolves inside other's folder.
    SetDefaultPath(1, other.file("script.txt"));
    auto port = addPort(1);
    ASSERT_TRUE(startBoot(1, "sub\\loader.pbf"));
    ASSERT_TRUE(finish(1));
    EXPECT_EQ(joined(port->writes), patternBytes(300));

    // Port 7 is refused with a subscript error line instead of having its path set.
    SetDefaultPath(7, "x");
    EXPECT_EQ(out.lines.back(), "Internal Set Default Path Error 9: Subscript out of range");
}

} // namespace
