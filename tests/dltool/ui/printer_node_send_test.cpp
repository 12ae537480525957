/*
 * Runs the main window against a simulated printer served on a pseudo-terminal, which devices.ini
 * names as the USB printer-class node. Sends therefore go through the plain download-tool USB
 * settings instead of the fixture's fake backend. One test picks a command file in the pickers and
 * sends it. The other presses every send button while a run is paused inside a delay, and checks
 * that each press is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "dltool/ui/file_pickers.h"
#include "tests/dltool/ui/main_window_fixture.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/pty_pair.h"

namespace {

// Generous: it only catches a hang.
constexpr int kWaitMs = 5000;

// The main window against the simulated printer on a pty that devices.ini names as the USB
// printer-class node, with the machine's own USB backends.
class PrinterNodeSend : public dluitest::MainWindowTest {
protected:
    // devices.ini points USBLP at the pty's slave path and the printer serves the master end
    // before the fixture's fake-backend settings are replaced with the plain download-tool ones.
    PrinterNodeSend() {
        home.write("devices.ini", "[Devices]\r\nUSBLP=" + pty.slavePath() + "\r\n");
        printer.servePty(pty.masterFd());
        setUsbSettings(UsbSettings::downloadTool());
    }
    // The window goes first, then the ports, and the simulated printer is stopped last.
    ~PrinterNodeSend() override {
        form.reset();
        dltest::clearUsbPorts();
        printer.stop();
    }

    // Declared before printer, so it is destroyed after the printer.
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
};

// The rule makes the printer answer 12 to 10 04 01, which matches [EXP] 12. The nine bytes awaited
// are the three status bytes, Hello and the newline that [TEXT] adds. The response box shows the
// reply as hex followed by a space.
TEST_F(PrinterNodeSend, ACommandFileChosenInThePickersGoesToThePrinter) {
    printer.addRule("\x10\x04\x01", "\x12");
    write("job.txt", {"[EXP] 12", "[STA] ON 10 04 01", "[TEXT] Hello"});
    frmMain& window = load();
    ASSERT_EQ(window.PortCaption(), "USB, PRINTER CLASS, ON");

    const QList<QListWidgetItem*> found = window.filSelect->findItems(QStringLiteral("job.txt"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    window.filSelect->setCurrentItem(found.front());
    window.filSelect_Click();
    EXPECT_EQ(window.txtFrom->text().toStdString(), window.filSelect->path() + "/job.txt");

    window.btnSend_Click();
    ASSERT_TRUE(printer.waitForReceived(9, kWaitMs));
    EXPECT_EQ(printer.received(), "\x10\x04\x01" "Hello\n");
    EXPECT_EQ(window.txtResponseBox->toPlainText(), "12 ");
    EXPECT_FALSE(Abort);
    EXPECT_FALSE(PortBusy);
    const std::string record = statusRecords();
    EXPECT_NE(record.find("File:                job.txt\r\n"), std::string::npos);
    EXPECT_NE(record.find("Download OK"), std::string::npos);
}

// The posted task runs at the run's first yield, the delay after the nested file. Each of its four
// presses is refused with its own line, and From is unchanged. The run still sends 01, then
// sub.txt's 03, then 02, and nothing more within 200 ms. It writes an OK record for each of the
// two files.
TEST_F(PrinterNodeSend, NothingElseStartsWhileARunWithANestedFileGoesOn) {
    write("cfgDlall.txt", {"[UTI]", "Status, 10 04 01, 1"});
    write("sub.txt", {"[HEX] 03"});
    write("main.txt", {"[HEX] 01", "[CON] sub.txt", "[DEL] 5", "[HEX] 02"});
    frmMain& window = load();
    window.txtFrom->setText(QString::fromStdString(home.file("main.txt")));
    window.txtFromInput->setText(QStringLiteral("1D 49"));
    window.lstCommands->setCurrentRow(0);
    bool busyWhileWaiting = false;
    // Pressed at the first yield of the run: the delay after the nested file.
    time.dispatcher->post([&] {
        busyWhileWaiting = PortBusy;
        window.btnSend_Click();
        window.btnSendInput_Click();
        window.btnReset_Click();
        window.lstCommands_Click();
    });
    window.btnSend_Click();

    EXPECT_TRUE(busyWhileWaiting);
    const std::vector<std::string> lines = statusLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Port active, send aborted"), 4);
    EXPECT_EQ(window.txtFrom->text().toStdString(), home.file("main.txt"));
    ASSERT_TRUE(printer.waitForReceived(3, kWaitMs));
    EXPECT_FALSE(printer.waitForReceived(4, 200));
    EXPECT_EQ(printer.received(), "\x01\x03\x02");
    const std::string records = statusRecords();
    EXPECT_EQ(dluitest::occurrences(records, "DL Status Record:"), 2);
    EXPECT_NE(records.find("File:                sub.txt\r\nStatus:              Download OK"), std::string::npos);
    EXPECT_NE(records.find("File:                main.txt\r\nStatus:              Download OK"), std::string::npos);
    EXPECT_FALSE(PortBusy);

    // Once the run is over the next one starts.
    window.btnSendInput_Click();
    // The keyed 1D 49 typed before the run is sent only now, after the run's three bytes.
    ASSERT_TRUE(printer.waitForReceived(5, kWaitMs));
    EXPECT_EQ(printer.received(), "\x01\x03\x02\x1D\x49");
}

} // namespace
