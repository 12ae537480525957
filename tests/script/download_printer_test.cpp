/*
 * Runs flash and image-bank downloads through the engine in real time against a simulated printer
 * on a pty, and judges them by what the printer logged. Each test writes a file into `home`, sets
 * up the simulator through `DownloadSettings`, opens port 1, and starts the download by hand: it
 * runs the first step, queues that step's bytes and sets the port's download flag. `runDownload`
 * then drives passes until port 1 is idle. The flash cases check byte totals, block order, sector
 * contents with their FF padding and the command sequence; the other cases check console text and
 * download records.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_state/port_state.h"
#include "platform/dispatcher.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_table.h"
#include "portmgr/startup_ini.h"
#include "script/download_record.h"
#include "script/downloads.h"
#include "script/engine_pass.h"
#include "script/flash_download.h"
#include "script/image_bank_download.h"
#include "tests/script/printer_over_pty.h"

namespace {

constexpr size_t kSector = 65536;

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

// An image whose data holds the printer's reset and force-stop commands.
std::string firmware(size_t size) {
    std::string image(size, '\0');
    for (size_t i = 0; i < size; ++i)
        image[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    // The two inserted sequences sit inside ordinary data, so a printer that acted on them
    // mid-image would drop the link or stop early; the flash test's `drops()` check relies on
    // that.
    image.replace(size / 3, 2, bytes({0x1D, 0xFF}));
    image.replace(size / 2, 3, bytes({0x1D, 0x04, 0x01}));
    return image;
}

// The downloads through the engine, on real time, against a simulated printer behind a pty
// that stands for COM1.
class DownloadOverPty : public PrinterOverPty {
protected:
    // Generous: it only catches a hang, never measures speed.
    static constexpr int kWaitMs = 30000;

    // Clears the records this file's downloads use, so a record left active by an earlier test
    // cannot affect this one.
    DownloadOverPty() {
        FlashDlRec = {};
        ImageDlRec = {};
        InstallDownloads();
        FlashSectors = 999;
    }

    // Opens the serial port as port 1, with the folder of its scripts.
    bool openPort() {
        if (!PrinterOverPty::openPort())
            return false;
        PortRecord[1].ScriptFile = home.file("script.txt");
        SetDefaultPath(1, home.file("script.txt"));
        return true;
    }

    // Engine passes, back to back while they move anything, until no download runs on port 1.
    static bool runDownload() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        // A reference, so each loop test sees the flags as the passes change them.
        const PortWorkEntry& w = PortWork[1];
        while (w.FlashDlActive || w.ImageDlActive || w.WritePending || w.ReadActive) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // When a pass moves nothing, the loop waits briefly on the dispatcher rather than
            // spinning, which gives the printer time to answer over the pty.
            if (!RunEnginePass())
                platform::dispatcher().waitFor(1, nullptr);
        }
        return true;
    }

    std::string shown() const {
        std::string text;
        for (const std::string& piece : console.list.items)
            text += piece;
        return text;
    }
};

TEST_F(DownloadOverPty, FlashImageReachesThePrinterSectorBySectorWithItsTailPadded) {
    // 65536 + 40000 bytes reach into two sectors, so the second sector is sent with 65536 - 40000
    // = 25536 bytes of FF after the image's end.
    const std::string image = firmware(kSector + 40000);
    home.write("fw.bin", image);
    printer.enableDownloads();
    ASSERT_TRUE(openPort());

    ASSERT_TRUE(FlashDownload(1, false, "fw.bin"));
    QueueWrite(1, WaitOutputBytes);
    PortWork[1].FlashDlActive = true;
    ASSERT_TRUE(runDownload());
    // Enter (3 bytes), top sector (2) and erase (2); then, for each of the 2 sectors, a 3-byte
    // sector command and 256 blocks, each a 6-byte header plus 256 data bytes; then a 2-byte
    // reset. That is 7 + 2 × 67075 + 2 = 134159 bytes.
    const size_t total = 3 + 2 + 2 + 2 * (3 + 256 * (6 + 256)) + 2;
    // The engine can finish before the pty has delivered every byte, so the test also waits until
    // the simulator has counted them all.
    ASSERT_TRUE(printer.waitForReceived(total, kWaitMs));

    const sim::DownloadLog log = printer.downloads();
    std::vector<sim::FlashBlock> blocks;
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 256; ++k)
            blocks.push_back({s, k * 256, 256});
    EXPECT_EQ(log.blocks, blocks);
    EXPECT_EQ(log.badBlocks, 0);
    ASSERT_EQ(log.flash.size(), 2u);
    EXPECT_TRUE(log.flash.at(0) == image.substr(0, kSector));
    // The second sector holds the image's last 40000 bytes followed by the FF padding.
    EXPECT_TRUE(log.flash.at(1) == image.substr(kSector) + std::string(kSector - 40000, '\xff'));
    ASSERT_GE(log.commands.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.commands.begin(), log.commands.begin() + 4),
              (std::vector<std::string>{bytes({0x1B, 0x5B, 0x7D}), bytes({0x1D, 0x01}),
                                        bytes({0x1D, 0x0E}), bytes({0x1D, 0x02, 0x00})}));
    EXPECT_EQ(log.commands.back(), bytes({0x1D, 0xFF}));
    EXPECT_EQ(printer.drops(), 1) << "only the reset at the end";
    EXPECT_EQ(printer.received().size(), total);
    EXPECT_NE(shown().find("Reseting Port 1 Printer"), std::string::npos);
    EXPECT_EQ(shown().find("Aborted"), std::string::npos);
    EXPECT_FALSE(PortWork[1].PortStopFlag);
}

TEST_F(DownloadOverPty, RefusedBlockAbortsAndResetsThePrinter) {
    home.write("fw.bin", firmware(kSector));
    sim::DownloadSettings settings;
    settings.nakBlock = 3;
    printer.enableDownloads(settings);
    ASSERT_TRUE(openPort());

    ASSERT_TRUE(FlashDownload(1, false, "fw.bin"));
    QueueWrite(1, WaitOutputBytes);
    PortWork[1].FlashDlActive = true;
    ASSERT_TRUE(runDownload());

    EXPECT_TRUE(platform::dispatcher().waitFor(kWaitMs, [&] { return printer.drops() == 1; }));
    // The count shows that no further block is sent once the printer refuses one.
    EXPECT_EQ(printer.downloads().blocks.size(), 4u);
    EXPECT_NE(shown().find("Port 1 Download sector response status error"), std::string::npos);
    // After the abort, the record is no longer active, so a new download could start on the port.
    EXPECT_FALSE(FlashDlRec[1].Active);
}

TEST_F(DownloadOverPty, ImageBankReachesItsBankAndIsJudgedByTheStatusByte) {
    std::string image = firmware(1000);
    home.write("logo.IB2", image);
    sim::DownloadSettings settings;
    settings.bankSize = image.size();
    printer.enableDownloads(settings);
    ASSERT_TRUE(openPort());

    ASSERT_TRUE(ImagerBankDownload(1, false, "logo.IB2"));
    QueueWrite(1, WaitOutputBytes);
    PortWork[1].ImageDlActive = true;
    ASSERT_TRUE(runDownload());

    const sim::DownloadLog log = printer.downloads();
    ASSERT_EQ(log.banks.count(2), 1u);
    EXPECT_TRUE(log.banks.at(2) == image);
    EXPECT_NE(shown().find("Port 1 Download File logo.IB2 is Complete"), std::string::npos);
    // The download is judged by the status byte the printer returns, so a good byte must produce
    // the completion line and no data-error text.
    EXPECT_EQ(shown().find("Data error"), std::string::npos);
}

} // namespace
