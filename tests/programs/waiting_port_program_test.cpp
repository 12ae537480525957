// pelcor's engine while one port's step waits inside a download: the other ports' work goes on
// meanwhile, here a script of many exchanges on a second port through a flash's long pause
// before its final reset.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/programs/flash_download_check.h"
#include "tests/programs/pelcor_console.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/pty_pair.h"
#include "tests/support/within.h"

namespace {

using flashcheck::flashedWith;
using flashcheck::flashImage;
using flashcheck::kFlashScript;
using flashcheck::kReset;
using pelcorconsole::kButtonPicture;
using pelcorconsole::kFirstFile;
using pelcorconsole::kFirstPortLine;
using pelcorconsole::kSecondFile;
using pelcorconsole::kSend;
using pelcorconsole::kWaitMs;
using testsupport::within;
using PelcorAtTheConsole = pelcorconsole::PelcorConsole;

constexpr int kStatusExchanges = 50;
const std::string kGoAhead("\x1D\x49\x41", 3); // answered by the test, when it is time
const std::string kStatusRequest("\x10\x04\x01", 3);
const std::string kInitialize("\x1B\x40", 2);

// Waits for the go-ahead, then asks for the status kStatusExchanges times, each reply checked
// (a wrong one stops the script), and ends with a line that wants no reply: it goes out only
// once the last status reply was taken.
std::string exchangeScript() {
    std::string script = "[UTI\r\nSETU RHEX\r\n[WAI\r\nRCVC 1D 49 41\r\n[EXP\r\n16\r\n[STA\r\n";
    for (int i = 0; i < kStatusExchanges; ++i)
        script += "ON 10 04 01\r\n";
    return script + "[HEX\r\n1B 40\r\n";
}

TEST_F(PelcorAtTheConsole, AFlashsPauseBeforeItsResetHoldsNoOtherPort) {
    // COM1 flashes one sector; COM2's script waits for its go-ahead, which the test gives once
    // COM1's last block is in: from there COM1's step pauses 1.5 s before the reset, and COM2's
    // exchanges can only go on from within that pause.
    testsupport::PtyPair flashPty;
    testsupport::PtyPair exchangePty;
    sim::SimPrinter flashPrinter;
    sim::SimPrinter exchangePrinter;
    flashPrinter.enableDownloads();
    flashPrinter.servePty(flashPty.masterFd());
    exchangePrinter.addRule(kStatusRequest, "\x16");
    exchangePrinter.servePty(exchangePty.masterFd());
    home.write("devices.ini",
               "[Devices]\r\nCOM1=" + flashPty.slavePath() + "\r\nCOM2=" + exchangePty.slavePath() + "\r\n");
    home.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\nCOM2=115200, DTR, ON\r\n");
    home.write("SUPrinters.ini", "[Printers]\r\nNumButtons=1,M420\r\nM420=1,Scripts\r\n"
                                 "Scripts=Scripts,Script Selection,.,TXT,button.bmp\r\n");
    home.write("button.bmp", kButtonPicture);
    const std::string image = flashImage(1);
    home.write("fw.bin", image);
    home.write("exchange.txt", exchangeScript()); // the first file of the list
    home.write("flash.txt", kFlashScript);        // the second

    start();
    click(kFirstFile);
    click(kFirstPortLine);
    screen->press(testsupport::RemoteScreen::kDownKey);
    click(kSend);
    ASSERT_TRUE(exchangePrinter.waitForReceived(kGoAhead.size(), kWaitMs)) << pelcor->errorOutput();
    click(kSecondFile);
    click(kFirstPortLine);
    click(kSend);

    const size_t blocks = image.size() / 256;
    ASSERT_TRUE(within(kWaitMs, [&] { return flashPrinter.downloads().blocks.size() == blocks; }))
        << "the flash never sent its last block " << pelcor->errorOutput();
    ASSERT_TRUE(exchangePrinter.send("\x06"));

    std::string exchanged = kGoAhead;
    for (int i = 0; i < kStatusExchanges; ++i)
        exchanged += kStatusRequest;
    exchanged += kInitialize;
    EXPECT_TRUE(within(kWaitMs, [&] {
        return flashPrinter.received().ends_with(kReset) && exchangePrinter.received().size() >= exchanged.size();
    })) << pelcor->errorOutput();
    EXPECT_TRUE(flashedWith(flashPrinter, image));
    EXPECT_EQ(exchangePrinter.received(), exchanged);

    // The reset comes alone, after the pause; the read before it ends the last block.
    const std::vector<sim::WriteRecord> flashReads = flashPrinter.writes();
    ASSERT_GE(flashReads.size(), 2u);
    ASSERT_EQ(flashReads.back().bytes, kReset);
    const int64_t resetAt = flashReads.back().atMs;
    const int64_t lastBlockAt = flashReads[flashReads.size() - 2].atMs;
    EXPECT_GE(resetAt - lastBlockAt, 1000);
    EXPECT_LT(exchangePrinter.writes().back().atMs, resetAt)
        << "COM2's script finished " << exchangePrinter.writes().back().atMs - lastBlockAt
        << " ms after COM1's last block, and the reset came after " << resetAt - lastBlockAt << " ms";
}

} // namespace
