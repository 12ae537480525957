#include <gtest/gtest.h>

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
    PrinterNodeSend() {
        home.write("devices.ini", "[Devices]\r\nUSBLP=" + pty.slavePath() + "\r\n");
        printer.servePty(pty.masterFd());
        setUsbSettings(UsbSettings::downloadTool());
    }
    ~PrinterNodeSend() override {
        form.reset();
        dltest::clearUsbPorts();
        printer.stop();
    }

    testsupport::PtyPair pty;
    sim::SimPrinter printer;
};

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

} // namespace
