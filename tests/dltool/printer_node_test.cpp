/*
 * Runs the download tool end to end against a simulated printer behind a pseudo-terminal, which
 * devices.ini names as the USB printer-class node. The fixture configures the devices in its
 * constructor and tears them down in its destructor. runScript writes a command file and runs it
 * through ProcessCommandFile, while the flash test calls DownloadFlash directly. Each test sets
 * the printer's reply rules first and waits until the printer has received a given byte count
 * before comparing the whole stream.
 */
#include <gtest/gtest.h>

#include "dltool/flash_download.h"
#include "tests/dltool/fixture_text.h"
#include "tests/dltool/usb_printer_fixture.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/pty_pair.h"

namespace {

// Generous: it only catches a hang.
constexpr int kWaitMs = 5000;

// The download tool against the simulated printer on a pty that devices.ini names as the USB
// printer-class node, with the machine's own USB backends.
class PrinterNode : public dltest::DownloadToolTest {
protected:
    PrinterNode() {
        // devices.ini names the pty's slave side, while the simulated printer serves the master
        // side.
        home.write("devices.ini", "[Devices]\r\nUSBLP=" + pty.slavePath() + "\r\n");
        printer.servePty(pty.masterFd());
        setUsbSettings(UsbSettings::downloadTool());
        dltest::clearUsbPorts();
        SetDefaultConfiguration();
        OpenRetries = 1;
        InitEventFlags();
        EXPECT_TRUE(dlcomm::ConfigureDevices()) << PortErrText;
    }
    ~PrinterNode() override {
        // Ports are cleared before the printer stops, and the printer-utility settings are
        // restored for the tests that follow.
        dltest::clearUsbPorts();
        printer.stop();
        setUsbSettings(UsbSettings::printerUtility());
    }

    void runScript(const std::vector<std::string>& lines) {
        home.write("main.txt", dltest::crlfLines(lines));
        InitEventFlags();
        PortBusy = true;
        FileActive = false;
        DownloadMode = 1;
        ProcessCommandFile(home.file("main.txt"));
    }

    testsupport::FakeTime time;
    // The timer is built from time's clock, so time must stay declared before it.
    dltest::MainTimer timer{time.clock};
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
};

TEST_F(PrinterNode, ACommandFileQueriesStatusPrintsAndSendsALogo) {
    printer.addRule("\x10\x04\x01", "\x12");
    home.write("logo.lgo", "LOGO-BYTES");
    runScript({"[EXP] 12", "[STA] ON 10 04 01", "[TEXT] Hello", "[LOG] 2 logo.lgo"});
    EXPECT_FALSE(Abort) << (statusLines().empty() ? "" : statusLines().back());
    // 22 bytes in all: the three-byte status query, "Hello\n" (6 bytes), the three-byte logo
    // command and the ten logo bytes.
    ASSERT_TRUE(printer.waitForReceived(22, kWaitMs));
    EXPECT_EQ(printer.received(), "\x10\x04\x01" "Hello\n" "\x1D\x23\x02" "LOGO-BYTES");
    EXPECT_EQ(mainWindow.response, "12 ");
    EXPECT_NE(testsupport::TempFolder::read(home.file("DLStatus.txt")).find("Download OK"), std::string::npos);
}

TEST_F(PrinterNode, AFlashDownloadRunsThePrintersDialogue) {
    printer.addRule("\x1D\x01", "\x7F");
    printer.addRule("\x1D\x0E", "\x06");
    printer.addRule("\x1D\x02", "\x06");
    printer.addRule("\x1D\x11", "\x06");
    // 65436 bytes fit in one sector, so the sector's last 100 bytes are 0xFF padding.
    std::string image(65536 - 100, '\0');
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(0x20 + i % 0x40);
    DownloadMode = 3;
    DownloadFlash(home.write("fw.bin", image));

    // The opening writes arrive as one run of bytes: the enter-download command, the top sector
    // query, the erase and the header of sector 0.
    std::string expected = std::string("\x1B\x5B\x7D\x1D\x01\x1D\x0E\x1D\x02\x00", 10);
    image.resize(65536, '\xFF');
    for (int block = 0; block < 256; ++block)
        expected += std::string("\x1D\x11\x00", 3) + static_cast<char>(block) + std::string("\x00\x01", 2) +
                    image.substr(static_cast<size_t>(block) * 256, 256);
    expected += "\x1D\xFF";
    // 10 + 256 × (6 + 256) + 2 = 67084 bytes in all.
    ASSERT_TRUE(printer.waitForReceived(expected.size(), kWaitMs));
    EXPECT_EQ(printer.received(), expected);
    EXPECT_EQ(statusLines().back(), "Download complete");
    EXPECT_EQ(printer.drops(), 1);
    EXPECT_EQ(PortSetting, "USB, PRINTER CLASS, ON");
}

TEST_F(PrinterNode, ABootFileReachesThePrinterWhole) {
    std::string boot(300, '\0');
    for (size_t i = 0; i < boot.size(); ++i)
        boot[i] = static_cast<char>(i);
    home.write("loader.pbt", boot);
    runScript({"[BOO] loader.pbt", "[HEX] 1D 49"});
    ASSERT_TRUE(printer.waitForReceived(boot.size(), kWaitMs));
    EXPECT_EQ(printer.received(), boot); // the run stops after the link restart
    EXPECT_FALSE(Abort);
    EXPECT_EQ(PortSetting, "USB, PRINTER CLASS, ON");
}

} // namespace
