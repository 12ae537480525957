/*
 * Tests the main window's send paths against the fixture's fake USB printer. It covers the input
 * checks that refuse a send, Function, Logo and keyed sends, overlapping presses and Cancel,
 * switching the port from its label, and the Debug and Setup buttons. Handlers are called
 * directly. Replies are queued on the fake before a send, and what reached the printer is read
 * from its writes. Results come from the response box, the status lines and the shared globals. A
 * task posted to the dispatcher runs at a send's first yield, which lets a test press buttons
 * while a send is in progress.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "dltool/ui/setup_window.h"
#include "dltool/usb_port_object.h"
#include "ports/port_interface.h"
#include "tests/dltool/ui/main_window_fixture.h"

namespace {

using Sends = dluitest::MainWindowTest;

// The response box as a standard string, where each reply byte shows as hex followed by a space.
std::string responseOf(const frmMain& window) { return window.txtResponseBox->toPlainText().toStdString(); }

// Each case fills the input box of its button, sets the port caption and PortBusy, then seeds
// StatusReceived, ReceiveState and Abort with marker values. Every refusal must add only its own
// message and leave the markers, PortBusy and the writes as they were.
TEST_F(Sends, InputChecksRefuseASendWithoutChangingAnything) {
    struct Case {
        const char* name;
        bool keyed;
        std::string from;
        std::string port; // caption of the port label
        bool busy;
        std::string message;
    };
    const Case cases[] = {
        {"no file", false, "", "USB, PRINTER CLASS, ON", false, "Please Select 'From' File or Function"},
        {"no port", false, "01", "", false, "Please Select Port"},
        {"busy", false, "01", "USB, PRINTER CLASS, ON", true, "Port active, send aborted"},
        {"no data", true, "", "USB, PRINTER CLASS, ON", false, "Please Input Data to Send"},
        {"keyed, no port", true, "01", "", false, "Please Select Port"},
        {"keyed, busy", true, "01", "USB, PRINTER CLASS, ON", true, "Port active, send aborted"},
    };
    frmMain& window = load();
    window.OptFunction->setChecked(true);
    window.OptFunction_Click();
    // Statuses are cleared and both boxes emptied in every pass, so one case's input never reaches
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.btnClearStatus_Click();
        window.SetPortCaption(c.port);
        (c.keyed ? window.txtFromInput : window.txtFrom)->setText(QString::fromStdString(c.from));
        PortBusy = c.busy;
        StatusReceived = "kept";
        ReceiveState = 0;
        Abort = true;
        if (c.keyed)
            window.btnSendInput_Click();
        else
            window.btnSend_Click();
        EXPECT_EQ(statusLines(), std::vector<std::string>{c.message});
        EXPECT_EQ(PortBusy, c.busy);
        EXPECT_EQ(StatusReceived, "kept");
        EXPECT_EQ(ReceiveState, 0);
        EXPECT_TRUE(Abort);
        EXPECT_EQ(sent(), "");
        window.txtFrom->clear();
        window.txtFromInput->clear();
    }
}

// The count box is read as a leading number. "abc" and "" wait for no reply, "3" waits for three
// bytes, and " 2 bytes" waits for two, so leading spaces are skipped and trailing text is ignored.
// Every send still writes the three bytes 1D 49 40.
TEST_F(Sends, FunctionModeWaitsForAsManyBytesAsTheCountBoxStartsWith) {
    struct Case {
        std::string count;
        std::string reply;    // what the printer answers
        std::string response; // what the response box then shows
    };
    const Case cases[] = {
        {"abc", "", ""},
        {"", "", ""},
        {"3", "\x01\x02\x03", "01 02 03 "},
        {" 2 bytes", "\x41\x42", "41 42 "},
    };
    frmMain& window = load();
    window.OptFunction->setChecked(true);
    window.OptFunction_Click();
    EXPECT_FALSE(window.lstCommands->isHidden());
    EXPECT_EQ(window.txtInCount->text(), "0");
    size_t writes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        window.txtFrom->setText(QStringLiteral("1D 49 40"));
        window.txtInCount->setText(QString::fromStdString(c.count));
        // A reply is queued only for the cases that count bytes.
        if (!c.reply.empty())
            usb.queueRead({c.reply});
        window.btnSend_Click();
        // writes counts the sends so far, and each send must add exactly one write.
        ASSERT_EQ(usb.writes().size(), writes + 1);
        EXPECT_EQ(usb.writes().back(), "\x1D\x49\x40");
        ++writes;
        EXPECT_EQ(responseOf(window), c.response);
        EXPECT_FALSE(Abort);
        EXPECT_FALSE(PortBusy);
    }
    EXPECT_TRUE(statusLines().empty()) << statusLines().front();
}

// LOGO.BMP lowercases to .bmp and is sent after an ESC byte. Mark.LGO lowercases to .lgo and is
// sent without it, which leaves DownloadMode at 2. photo.jpg matches neither ending and is refused
// without a write.
TEST_F(Sends, LogoModeTakesTheKindFromTheEndingOfTheLowerCasedName) {
    home.write("LOGO.BMP", "BMP-BYTES");
    home.write("Mark.LGO", "LGO-BYTES");
    home.write("photo.jpg", "JPG-BYTES");
    frmMain& window = load();
    window.optLogo->setChecked(true);
    window.optLogo_Click();

    window.txtFrom->setText(QString::fromStdString(home.file("LOGO.BMP")));
    window.btnSend_Click();
    EXPECT_EQ(sent(), "\x1B" "BMP-BYTES");
    window.txtFrom->setText(QString::fromStdString(home.file("Mark.LGO")));
    window.btnSend_Click();
    EXPECT_EQ(sent(), "\x1B" "BMP-BYTES" "LGO-BYTES");
    EXPECT_EQ(DownloadMode, 2);

    window.txtFrom->setText(QString::fromStdString(home.file("photo.jpg")));
    window.btnSend_Click();
    EXPECT_EQ(statusLines().back(), "Unknown file type, download aborted");
    EXPECT_EQ(sent(), "\x1B" "BMP-BYTES" "LGO-BYTES");
    EXPECT_FALSE(PortBusy);
}

// Keyed 1d ff with no count makes one write. Then at least 8800 ms of fake time pass while the
// link restarts, and the port ends ON. With a count of 1, the same bytes wait for the queued 06
// instead, which is shown and kept in StatusReceived.
TEST_F(Sends, KeyedOneDFFResetsThePrinterUnlessAReplyIsCounted) {
    frmMain& window = load();
    window.txtFromInput->setText(QStringLiteral("1d ff"));
    const int64_t start = time.clock.nowMs();
    window.btnSendInput_Click();
    EXPECT_EQ(usb.writes(), std::vector<std::string>{"\x1D\xFF"});
    EXPECT_GE(time.clock.nowMs() - start, 8800); // the link is restarted after the reset
    EXPECT_EQ(window.PortCaption(), "USB, PRINTER CLASS, ON");
    EXPECT_FALSE(PortBusy);

    window.txtKInCount->setText(QStringLiteral("1"));
    usb.queueRead({"\x06"});
    window.btnSendInput_Click();
    EXPECT_EQ(usb.writes(), (std::vector<std::string>{"\x1D\xFF", "\x1D\xFF"}));
    EXPECT_EQ(responseOf(window), "06 ");
    EXPECT_EQ(StatusReceived, "06");
    EXPECT_FALSE(Abort);
    EXPECT_FALSE(PortBusy);

    // Clear empties the keyed input, its count, the response box and the collected reply.
    window.btnClearResponse_Click();
    EXPECT_EQ(window.txtFromInput->text(), "");
    EXPECT_EQ(window.txtKInCount->text(), "0");
    EXPECT_EQ(responseOf(window), "");
    EXPECT_EQ(StatusReceived, "");
}

// The count 99999999999 overflows, so the send is refused with an error message box before
// anything is written, and the port is not left busy.
TEST_F(Sends, AKeyedSendThatFailsShowsAMessageBox) {
    frmMain& window = load();
    window.txtFromInput->setText(QStringLiteral("01"));
    window.txtKInCount->setText(QStringLiteral("99999999999"));
    window.btnSendInput_Click();
    EXPECT_EQ(messages, std::vector<std::string>{"Cmd Err 6: Overflow"});
    EXPECT_FALSE(PortBusy);
    EXPECT_EQ(sent(), "");
}

// The posted task runs during the first send's 50 delay. The second Send and the keyed send are
// refused, and Cancel ends the run after 01. One Download Fail record is written and Abort stays
// set. A fresh send then clears Abort and writes 04.
TEST_F(Sends, ASecondPressWhileASendRunsIsRefusedAndCancelEndsTheRun) {
    write("slow.txt", {"[HEX] 01", "[DEL] 50", "[HEX] 02"});
    frmMain& window = load();
    window.txtFrom->setText(QString::fromStdString(home.file("slow.txt")));
    window.txtFromInput->setText(QStringLiteral("03"));
    // Pressed while the first send waits in its delay.
    time.dispatcher->post([&] {
        window.btnSend_Click();
        window.btnSendInput_Click();
        window.btnCancel_Click();
    });
    window.btnSend_Click();
    EXPECT_EQ(sent(), "\x01");
    EXPECT_EQ(dluitest::occurrences(testsupport::TempFolder::read(home.file("DLStatus.txt")), "Download Fail"), 1);
    const std::vector<std::string> lines = statusLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Port active, send aborted");
    EXPECT_EQ(lines[1], "Port active, send aborted");
    EXPECT_FALSE(PortBusy);
    EXPECT_TRUE(Abort);

    // The next send starts afresh.
    window.txtFrom->setText(QString::fromStdString(write("quick.txt", {"[HEX] 04"})));
    window.btnSend_Click();
    EXPECT_EQ(sent(), "\x01\x04");
    EXPECT_FALSE(Abort);
}

TEST_F(Sends, DoubleClickingThePortLabelSwitchesThePortUnlessAReadRuns) {
    frmMain& window = load();
    ASSERT_EQ(window.PortCaption(), "USB, PRINTER CLASS, ON");

    // A read is running: the port stays open.
    auto port = UsbPortAt(1);
    // A one-byte read is started directly on port 1. While it has not stopped, a double click
    // refuses to close the port, reports why, sets Abort and keeps the caption ON.
    port->ReadCount(1);
    port->BlockCount(1);
    ASSERT_TRUE(port->ReadComm(STOP_R_NUM));
    ASSERT_FALSE(port->ReadStopped());
    window.lblPort_DblClick();
    EXPECT_EQ(statusLines(), std::vector<std::string>{"Unable to close port because Read is active"});
    EXPECT_TRUE(Abort);
    EXPECT_EQ(window.PortCaption(), "USB, PRINTER CLASS, ON");
    // One queued byte completes the read, and after GetReadData it stops; each wait polls the
    // dispatcher for up to 5000 ms.
    usb.queueRead({"\x06"});
    ASSERT_TRUE(time.dispatcher->waitFor(5000, [&] { return port->ReadIsComplete(); }));
    port->GetReadData();
    ASSERT_TRUE(time.dispatcher->waitFor(5000, [&] { return port->ReadStopped(); }));

    // With no read running, the click closes the port: caption and PortSetting become OFF and no
    // pipe stays alive. A second click reopens it, and the status box still holds only the earlier
    // refusal.
    window.lblPort_DblClick();
    EXPECT_EQ(window.PortCaption(), "USB, PRINTER CLASS, OFF");
    EXPECT_EQ(PortSetting, "USB, PRINTER CLASS, OFF");
    EXPECT_EQ(usb.pipesAlive(), 0);

    window.lblPort_DblClick();
    EXPECT_EQ(window.PortCaption(), "USB, PRINTER CLASS, ON");
    EXPECT_GT(usb.pipesAlive(), 0);
    EXPECT_EQ(statusLines().size(), 1u);
}

// Debug lists the KELVORComm setting, a two-space line, then the KELVORStatus setting from the
// user-settings store. Setup shows its window without hiding the main one, and Exit hides it while
// it stays loaded.
TEST_F(Sends, DebugShowsTheThreeUserSettingsAndSetupShowsItsWindow) {
    settingsStore.write("tarvik/user-settings.ini",
                        "[Brelat\\Tallyqo\\Utility]\r\nKELVORComm=COM1, ON\r\nKELVORStatus=C:\\DLStatus.txt\r\n");
    frmMain& window = load();
    window.cmdTest_Click();
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"COM1, ON", "  ", "C:\\DLStatus.txt"}));
    window.btnClearStatus_Click();
    EXPECT_EQ(window.lstUtilityStatusBox->count(), 0);

    window.btnSetup_Click();
    EXPECT_TRUE(window.setupForm()->isVisible());
    EXPECT_TRUE(window.isVisible());
    window.setupForm()->btnExit_Click();
    EXPECT_FALSE(window.setupForm()->isVisible());
    EXPECT_TRUE(window.setupForm()->loaded());
}

} // namespace
