/*
 * Checks DownloadProtocol directly: a flash stream fed whole and in 1-, 7- and 255-byte pieces, an
 * image bank, a refused bank and a block that runs past its sector end. The last test sends the
 * same flash stream to a SimPrinter over a loopback TCP link and reads its replies until the
 * printer closes the link.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sim/download_protocol.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/loopback.h"

namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

const std::string kEnter = bytes({0x1B, 0x5B, 0x7D});
const std::string kReset = bytes({0x1D, 0xFF});
const std::string kForceStop = bytes({0x1D, 0x04, 0x01});

// Block data that holds the reset and force-stop commands: data, not commands.
std::string blockData(char fill) {
    std::string data(256, fill);
    // The reset and the force-stop sit inside the 256 bytes at offsets 10 and 100, where they must
    // be stored as data.
    data.replace(10, 2, kReset);
    data.replace(100, 3, kForceStop);
    return data;
}

// One sector's first two blocks of a flash download, then the reset.
std::string flashStream() {
    // Seven commands are logged: the enter sequence, 1D 01, 1D 0E, 1D 02 03, two block headers and
    // the reset. "hello" comes before the download and passes on.
    return "hello" + kEnter + bytes({0x1D, 0x01}) + bytes({0x1D, 0x0E}) + bytes({0x1D, 0x02, 0x03}) +
           bytes({0x1D, 0x11, 0x00, 0x00, 0x00, 0x01}) + blockData('a') +
           bytes({0x1D, 0x11, 0x00, 0x01, 0x00, 0x01}) + blockData('b') + kReset;
}

TEST(DownloadProtocol, FlashIsAnsweredAndRecordedHoweverTheStreamIsCut) {
    const std::string stream = flashStream();
    // 255-byte pieces end one byte short of a block, so each block's data spans two calls.
    for (const size_t piece : {stream.size(), size_t{1}, size_t{7}, size_t{255}}) {
        SCOPED_TRACE(piece);
        sim::DownloadSettings settings;
        settings.topSector = 0x1F;
        settings.nakBlock = 1;
        sim::DownloadProtocol printer(settings);
        std::vector<std::string> replies;
        std::string passOn;
        for (size_t at = 0; at < stream.size(); at += piece)
            for (std::string& reply : printer.take(stream.substr(at, piece), passOn))
                replies.push_back(reply);

        // The replies are the top sector 1F, the erase, the sector select and the first block,
        // then 15 for the second block because nakBlock is 1.
        EXPECT_EQ(replies, (std::vector<std::string>{bytes({0x1F}), bytes({0x06}), bytes({0x06}),
                                                     bytes({0x06}), bytes({0x15})}));
        // Only what is no part of the download reaches the rules: the reset, not the data.
        EXPECT_EQ(passOn, "hello" + kEnter + kReset);
        const sim::DownloadLog& log = printer.log();
        EXPECT_EQ(log.blocks, (std::vector<sim::FlashBlock>{{3, 0, 256}, {3, 256, 256}}));
        ASSERT_EQ(log.flash.count(3), 1u);
        const std::string& sector = log.flash.at(3);
        EXPECT_EQ(sector.size(), 65536u);
        // Both blocks fill the first 512 bytes of sector 3 with the embedded commands intact.
        EXPECT_EQ(sector.substr(0, 512), blockData('a') + blockData('b'));
        EXPECT_EQ(sector.substr(512), std::string(65536 - 512, '\xff'));
        EXPECT_EQ(log.badBlocks, 0);
        EXPECT_EQ(log.commands.size(), 7u);
    }
}

TEST(DownloadProtocol, ImageBankTakesItsSizeThenAnswersTheStatus) {
    sim::DownloadSettings settings;
    settings.bankSize = 300;
    settings.bankStatus = '\x05';
    sim::DownloadProtocol printer(settings);
    std::string passOn;
    // Every data byte is 1D, so any byte taken as a command would show up in the replies or in
    // passOn.
    const std::string data(300, '\x1d');

    EXPECT_EQ(printer.take(kEnter + bytes({0x1D, 0x16, 0x02}), passOn),
              std::vector<std::string>{bytes({0x06})});
    // 299 of the 300 bytes bring no reply; the last one brings the status 05.
    EXPECT_TRUE(printer.take(data.substr(0, 299), passOn).empty());
    EXPECT_EQ(printer.take(data.substr(299) + kReset, passOn), std::vector<std::string>{bytes({0x05})});
    EXPECT_EQ(printer.log().banks.at(2), data);
    EXPECT_EQ(passOn, kEnter + kReset); // after the bank the printer takes commands as usual
}

TEST(DownloadProtocol, RefusedBankTakesNoData) {
    sim::DownloadSettings settings;
    settings.bankReply = '\x15';
    sim::DownloadProtocol printer(settings);
    std::string passOn;
    // With the bank refused, "xyz" is not data: it passes on after the enter sequence, and the
    // bank stays empty.
    EXPECT_EQ(printer.take(kEnter + bytes({0x1D, 0x16, 0x01}) + "xyz", passOn),
              std::vector<std::string>{bytes({0x15})});
    EXPECT_EQ(passOn, kEnter + "xyz");
    EXPECT_TRUE(printer.log().banks.at(1).empty());
}

TEST(DownloadProtocol, BlockOutsideItsSectorIsCounted) {
    sim::DownloadProtocol printer({});
    std::string passOn;
    // The header 00 FF 00 02 places 512 bytes at offset 65280, ending at 65792, past 65536.
    printer.take(kEnter + bytes({0x1D, 0x02, 0x00, 0x1D, 0x11, 0x00, 0xFF, 0x00, 0x02}) +
                     std::string(512, 'x'),
                 passOn);
    EXPECT_EQ(printer.log().badBlocks, 1);
    EXPECT_EQ(printer.log().blocks.size(), 1u);
}

// On a TCP link a reset inside block data neither drops the link nor is answered; the reset
// after the download does drop it.
TEST(SimPrinterDownloads, DataIsNotTakenForCommands) {
    sim::SimPrinter printer;
    printer.enableDownloads();
    const uint16_t port = printer.listenTcp();
    const int fd = testsupport::connectLoopback(port);
    ASSERT_GE(fd, 0);
    const std::string stream = flashStream();
    ASSERT_TRUE(testsupport::writeAll(fd, stream));
    std::string replies;
    EXPECT_TRUE(testsupport::waitForPeerClose(fd, 3000, &replies));
    ::close(fd);
    // With default settings, the top sector is 3F and every block is answered with 06.
    EXPECT_EQ(replies, bytes({0x3F, 0x06, 0x06, 0x06, 0x06}));
    // Only the reset after the download drops the link, and every byte sent is recorded as
    // received.
    EXPECT_EQ(printer.drops(), 1);
    EXPECT_EQ(printer.downloads().blocks.size(), 2u);
    EXPECT_EQ(printer.received(), stream);
}

} // namespace
