/*
 * Tests the image-bank download. A file of at least 256 bytes is sent after an enter command and a
 * bank-select sequence 1D 16 n, where n is 2 for names ending in .ib2 in any letter case and 1
 * otherwise. The printer must answer the bank select with 06. The file then goes out in 256-byte
 * writes, and only the one-byte status answering the last write decides between complete and
 * aborted.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine_state/port_state.h"
#include "script/download_record.h"
#include "script/image_bank_download.h"
#include "tests/script/download_fixture.h"

namespace {

// The bank-select command: the bytes 0x1D and 0x16, then the bank number.
std::string selectBank(int bank) { return bytesOf({0x1D, 0x16, bank}); }

using ImageBankDownloadTest = DownloadTest;

TEST_F(ImageBankDownloadTest, HandshakeThenTheFileWithOnlyItsLastWriteAnswered) {
    // A status other than 00 fails the download: it is never reported complete.
    struct Case {
        int status;
        std::vector<std::string> endLines;
    };
    for (const Case& c : {Case{0x00, {"Port 1 Download File bank.ib1 is Complete"}},
                          Case{0x05, {"Data error during download - download failed",
                                      "Port 1 Download File bank.ib1 Aborted"}}}) {
        SCOPED_TRACE(c.status);
        resetDownloads();
        PortCollection.clear();
        out.lines.clear();
        windows.watchdogs.clear();
        const std::string image = patternBytes(600, 9);
        auto port = addTimedPort(1);
        port->replyTo(selectBank(1), {bytesOf({0x06})});
        // 600 bytes go out as 256 + 256 + 88, so the status reply is tied to the 88-byte tail
        // image.substr(512).
        port->replyTo(image.substr(512), {bytesOf({c.status})});

        ASSERT_TRUE(startImageBank(1, file("bank.ib1", image)));
        ASSERT_TRUE(finish(1));
        // Taken right after finish returns, to measure the wait that follows the last write.
        const int64_t ended = platform::clock().nowMs();

        EXPECT_EQ(port->writes, (std::vector<std::string>{kEnter, selectBank(1), image.substr(0, 256),
                                                          image.substr(256, 256), image.substr(512)}));
        // The bank reply and the status are read one byte in one block; the data is not answered.
        EXPECT_EQ(port->count("ReadComm 2"), 2);
        EXPECT_EQ(port->count("BlockCount 1"), 2);
        std::vector<std::string> lines{"Port 1 Downloading Image Bankbank.ib1",
                                       "bank.ib1 file size is: 600"};
        lines.insert(lines.end(), c.endLines.begin(), c.endLines.end());
        EXPECT_EQ(out.lines, lines);
        EXPECT_EQ(windows.watchdogs, (std::vector<std::pair<int, int>>{{1, 300}}));
        const auto& t = port->writeTimes;
        // Pauses of at least 200 ms follow the enter and the bank select, before the first data
        // block.
        EXPECT_GE(t[1] - t[0], 200);
        EXPECT_GE(t[2] - t[1], 200);
        if (c.status == 0)
            EXPECT_GE(ended - t.back(), 500);
        EXPECT_FALSE(ImageDlRec[1].Active);
        EXPECT_FALSE(fileOpen(ImageDlRec[1]));
    }
}

TEST_F(ImageBankDownloadTest, BankFollowsTheFileNameEnding) {
    struct Case {
        const char* name;
        int bank;
    };
    for (const Case& c : {Case{"a.ib2", 2}, Case{"a.Ib2", 2}, Case{"a.IB1", 1}, Case{"a.bin", 1},
                          Case{"ib2x", 1}}) {
        SCOPED_TRACE(c.name);
        resetDownloads();
        file(c.name, patternBytes(256));
        ASSERT_TRUE(ImagerBankDownload(1, false, c.name));
        // The second call, with an empty name, takes the next step, which queues the bank select.
        ASSERT_TRUE(ImagerBankDownload(1, false, ""));
        EXPECT_EQ(WaitOutputBytes, selectBank(c.bank));
        EXPECT_EQ(ExpectedCount, 1);
        EXPECT_FALSE(ImagerBankDownload(1, true, ""));
    }
}

TEST_F(ImageBankDownloadTest, RefusedHandshakeAbortsBeforeAnyFileByte) {
    auto port = addPort(1);
    // Answering 0x15 instead of 0x06 refuses the bank.
    port->replyTo(selectBank(2), {bytesOf({0x15})});
    ASSERT_TRUE(startImageBank(1, file("bank.IB2", patternBytes(1000))));
    ASSERT_TRUE(finish(1));
    EXPECT_EQ(port->writes, (std::vector<std::string>{kEnter, selectBank(2)}));
    EXPECT_EQ(out.lines.back(), "Port 1 Download File bank.IB2 Aborted");
    EXPECT_EQ(windows.watchdogs, (std::vector<std::pair<int, int>>{{1, 300}}));
    EXPECT_FALSE(ImageDlRec[1].Active);
}

TEST_F(ImageBankDownloadTest, ShortOrMissingFileIsRefusedWithoutSendingAnything) {
    auto port = addPort(1);
    // 255 bytes is one short of a 256-byte block, so the file is refused as an invalid imager file
    // and nothing is sent.
    EXPECT_FALSE(startImageBank(1, file("bank.ib1", patternBytes(255))));
    EXPECT_FALSE(startImageBank(1, "missing.ib1"));
    passes(3);
    EXPECT_TRUE(port->writes.empty());
    const std::string missing = folder.file("missing.ib1");
    EXPECT_EQ(out.lines,
              (std::vector<std::string>{"Invalid Imager File", "Can't find " + missing,
                                        "Error Opening " + missing}));
    EXPECT_FALSE(ImageDlRec[1].Active);
    EXPECT_FALSE(fileOpen(ImageDlRec[1]));
}

} // namespace
