/*
 * Drives DownloadFlash against the in-memory USB printer and checks the bytes written, the status
 * lines and the run flags it leaves behind. The printer's replies are queued before each call:
 * acknowledgeAll answers every step of a good download, while other tests queue short or wrong
 * reply lists so the dialogue ends early. expectedStream builds the whole write list a good
 * download must produce, so tests compare complete streams. Tests that call DownloadFlash more
 * than once clear Abort and the status list between calls, because a run leaves them set.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dltool/flash_download.h"
#include "tests/dltool/usb_printer_fixture.h"

namespace {

const std::string kAck = "\x06";
const std::string kEnterDownload = "\x1B\x5B\x7D";
const std::string kReset = "\x1D\xFF";

class FlashDownload : public dltest::DownloadToolUsbTest {
protected:
    FlashDownload() { DownloadMode = 3; }

    // An image whose bytes never hold 0x1D or 0xFF, so that padding shows.
    std::string image(size_t size) const {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(0x20 + i % 0x40);
        return bytes;
    }

    // The printer acknowledges every step of a download of `sectors` sectors.
    void acknowledgeAll(int sectors, const std::string& topSector = "\x7F") {
        // The first reply answers the top sector query and the acknowledgement answers the erase.
        // Each sector then needs 257 acknowledgements: one for its start and one for each of its
        // 256 blocks.
        reply({topSector, kAck});
        for (int s = 0; s < sectors; ++s)
            for (int reply = 0; reply < 257; ++reply)
                usb.queueRead({kAck});
    }

    // What a printer gets for a good download of `bytes`, padded to whole sectors.
    static std::vector<std::string> expectedStream(std::string bytes) {
        // Rounds up to whole 65536-byte sectors. For example, 70000 bytes give (70000 + 65535) /
        // 65536 = 2 sectors, 131072 bytes, and the last 61072 of them are 0xFF.
        bytes.resize((bytes.size() + 65535) / 65536 * 65536, '\xFF');
        std::vector<std::string> writes{kEnterDownload, "\x1D\x01", "\x1D\x0E"};
        for (size_t s = 0; s < bytes.size() / 65536; ++s) {
            // Each sector opens with a command that carries its index. Then come 256 blocks, each
            // a header with the block index followed by that block's 256 image bytes.
            writes.push_back(std::string("\x1D\x02", 2) + static_cast<char>(s));
            for (int block = 0; block < 256; ++block) {
                writes.push_back(std::string("\x1D\x11\x00", 3) + static_cast<char>(block) + std::string("\x00\x01", 2));
                writes.push_back(bytes.substr(s * 65536 + static_cast<size_t>(block) * 256, 256));
            }
        }
        // The reset closes the stream once, after the last sector.
        writes.push_back(kReset);
        return writes;
    }
};

TEST_F(FlashDownload, AnImageGoesOutSectorBySectorInAcknowledgedBlocks) {
    // 131072 bytes fill exactly two sectors, so nothing is padded and the status lines report 2.
    acknowledgeAll(2);
    DownloadFlash(home.write("FW.BIN", image(131072)));
    EXPECT_EQ(usb.writes(), expectedStream(image(131072)));
    EXPECT_EQ(statusLines(), (std::vector<std::string>{
                                 "Downloading Flash:   fw.bin", "File Size is: 131072",
                                 "Number of Sectors to download is: 2", "Erasing Flash", "Downloading Sector: 0",
                                 "Downloading Sector: 1", "Reseting Printer", "Download complete"}));
    // The port label is set twice and ends at ON again.
    EXPECT_EQ(mainWindow.portLabels,
              (std::vector<std::string>{"USB, PRINTER CLASS, OFF", "USB, PRINTER CLASS, ON"}));
    // The closing reset ends the command file without making the run a failed one.
    EXPECT_FALSE(Abort);
    EXPECT_TRUE(ResetEndedRun);
    EXPECT_FALSE(PortBusy);
    EXPECT_FALSE(FileActive);
}

TEST_F(FlashDownload, APartialLastSectorIsPaddedWithFF) {
    // Both sizes need two sectors. 70000 leaves 4464 bytes in the second sector and 100000 leaves
    // 34464; the rest of each sector is 0xFF.
    for (size_t size : {size_t{70000}, size_t{100000}}) {
        // Writes from earlier passes stay recorded, so only those after `before` are compared.
        const size_t before = usb.writes().size();
        // Each pass starts with Abort cleared, in case the pass before set it.
        Abort = false;
        acknowledgeAll(2, "\x3F");
        DownloadFlash(home.write("fw.bin", image(size)));
        const auto all = usb.writes();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
                  expectedStream(image(size)))
            << size;
        EXPECT_TRUE(shown("Number of Sectors to download is: 2"));
    }
}

// Each case is refused from its name or size alone, so resize_file sets the size without writing
// any image bytes.
TEST_F(FlashDownload, ImagesThatCannotBeSentAreRefusedBeforeAnythingIsSent) {
    const struct {
        std::string name;
        size_t size;
        std::vector<std::string> lastLines;
    } cases[] = {
        {"fw.hex", 10, {"Invalid file type.  Download aborted"}},
        {"empty.bin", 0, {"File Size is: 0", "Flash file is empty.  Download aborted"}},
        {"huge.bin", size_t{255} * 65536 + 1, {"File Size is: 16711681", "Error 6: Overflow", "DownLoad Error"}},
    };
    // The huge case is 255 × 65536 + 1 = 16711681 bytes, one byte past 255 whole sectors, and it
    // draws the overflow error.
    for (const auto& c : cases) {
        mainWindow.status.items.clear();
        Abort = false;
        const std::string path = home.file(c.name);
        home.write(c.name, "");
        std::filesystem::resize_file(path, c.size);
        DownloadFlash(path);
        // Only the closing lines are compared, and their count differs per case: one for the bad
        // extension, two or three for the others.
        const std::vector<std::string> tail(statusLines().end() - static_cast<long>(c.lastLines.size()),
                                            statusLines().end());
        EXPECT_EQ(tail, c.lastLines) << c.name;
        EXPECT_TRUE(Abort) << c.name;
        EXPECT_FALSE(FileActive) << c.name;
    }
    // The missing file is refused on opening. The empty write list shows that none of the four
    // refusals sent anything.
    DownloadFlash(home.file("missing.bin"));
    EXPECT_EQ(statusLines().back(), "Error Opening Flash File");
    EXPECT_TRUE(usb.writes().empty());
}

// Each reply list ends at the wrong reply, and where that reply falls decides how many writes come
// before the reset. A refused top sector comes after 2 writes, a failed erase after 3 and a failed
// sector start after 4. In the last case the third block is refused, after 4 writes plus two for
// each of three blocks. The 1000-byte image fits in one sector.
TEST_F(FlashDownload, AWrongReplyEndsWithTheAbortAndTheReset) {
    const struct {
        std::vector<std::string> replies;
        std::string message;
        size_t writesBeforeReset;
    } cases[] = {
        {{"\x40"}, "Invalid top sector #: 64", 2},
        {{"\x07", "\x15"}, "Flash Erase Failed", 3},
        {{"\x0F", kAck, "\x15"}, "Download sector response status error", 4},
        {{"\x1F", kAck, kAck, kAck, kAck, "\x15"}, "Download sector response status error", 4 + 3 * 2},
    };
    for (const auto& c : cases) {
        const size_t before = usb.writes().size();
        mainWindow.status.items.clear();
        Abort = false;
        reply(c.replies);
        DownloadFlash(home.write("fw.bin", image(1000)));
        EXPECT_TRUE(shown(c.message)) << c.message;
        EXPECT_EQ(statusLines().end()[-2], " Download Aborted: fw.bin");
        EXPECT_EQ(statusLines().end()[-1], "Reseting Printer");
        const auto all = usb.writes();
        // The reset is the one write beyond each case's count.
        ASSERT_EQ(all.size() - before, c.writesBeforeReset + 1) << c.message;
        EXPECT_EQ(all.back(), kReset);
        EXPECT_TRUE(Abort);
        EXPECT_FALSE(FileActive);
    }
}

TEST_F(FlashDownload, CancelOrATimeOutEndsAWaitForAReply) {
    // These replies answer the top sector, the erase, the sector start and the first block. With
    // nothing more queued, the next block's wait stays open until the cancel at 5000 ms ends it.
    reply({"\x7F", kAck, kAck, kAck});
    cancelAfter(5000);
    DownloadFlash(home.write("fw.bin", image(1000)));
    EXPECT_TRUE(shown("Download Function Aborted"));
    EXPECT_TRUE(shown("Download sector response status error"));
    EXPECT_EQ(usb.writes().back(), kReset);

    mainWindow.status.items.clear();
    Abort = false;
    // With the timer running and no reply queued, the top sector query times out. The download
    // still checks a top sector value and refuses it before the reset.
    dltest::MainTimer timer(time.clock);
    TimeoutPeriod = 2000;
    DownloadFlash(home.file("fw.bin"));
    EXPECT_TRUE(shown("Timeout Error"));
    EXPECT_TRUE(shown("Invalid top sector #: 21"));
    EXPECT_EQ(statusLines().back(), "Reseting Printer");
    EXPECT_EQ(usb.writes().back(), kReset);
}

} // namespace
