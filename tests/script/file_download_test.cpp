/*
 * Checks how a file download splits its bytes into port writes and what it prints. startFile opens
 * the file and sends an optional prefix, finish drives the download to its end, and the port
 * records each write. Each case resets the download records, the port table and the captured lines
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_state/port_state.h"
#include "script/download_record.h"
#include "script/file_download.h"
#include "tests/script/download_fixture.h"

namespace {

using FileDownloadTest = DownloadTest;

TEST_F(FileDownloadTest, PrefixThenFullBlocksThenTheRest) {
    const std::string logoPrefix = bytesOf({0x1D, 0x23, 0x01});
    struct Case {
        size_t size;
        std::string prefix;
        std::vector<size_t> writes;
    };
    // The prefix is its own write, and the data follows in 256-byte blocks with a short last
    // block. For example, 300 bytes with the three-byte prefix give 3, 256 and 44, and an empty
    // file sends only the prefix.
    for (const Case& c : {Case{300, logoPrefix, {3, 256, 44}}, Case{512, "", {256, 256}},
                          Case{513, "", {256, 256, 1}}, Case{256, "", {256}},
                          Case{0, logoPrefix, {3}}}) {
        SCOPED_TRACE(c.size);
        resetDownloads();
        PortCollection.clear();
        out.lines.clear();
        // Seeding with size + 1 gives each case different bytes.
        const std::string data = patternBytes(c.size, static_cast<uint32_t>(c.size) + 1);
        auto port = addPort(1);

        ASSERT_TRUE(startFile(1, file("logo.lgo", data), c.prefix));
        ASSERT_TRUE(finish(1));

        std::vector<size_t> sizes;
        std::string sent;
        for (const std::string& w : port->writes) {
            sizes.push_back(w.size());
            sent += w;
        }
        EXPECT_EQ(sizes, c.writes);
        EXPECT_EQ(sent, c.prefix + data);
        EXPECT_EQ(out.lines,
                  (std::vector<std::string>{"logo.lgo file size is: " + std::to_string(c.size),
                                            "Port 1 download is complete"}));
        EXPECT_FALSE(FileDlRec[1].Active);
        EXPECT_FALSE(fileOpen(FileDlRec[1]));
    }
}

TEST_F(FileDownloadTest, MissingFileIsRefused) {
    auto port = addPort(1);
    EXPECT_FALSE(startFile(1, "missing.bmp"));
    EXPECT_TRUE(port->writes.empty());
    // Both lines name the path completed against the fixture folder.
    const std::string missing = folder.file("missing.bmp");
    EXPECT_EQ(out.lines,
              (std::vector<std::string>{"Can't find " + missing, "Error Opening File" + missing}));
    EXPECT_FALSE(FileDlRec[1].Active);
}

} // namespace
