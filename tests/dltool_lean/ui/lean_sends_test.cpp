/*
 * Checks the lean main window's send buttons on a window loaded through the lean fixture, with a
 * fake USB printer behind it. The keyed send and the function-mode send each write their bytes
 * without moving the fake clock, so neither waits for a reply. The reset button goes through the
 * USB module and shows three status lines. A busy port, or a cleared USB box, sends nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "tests/dltool_lean/ui/lean_window_fixture.h"

namespace {

using LeanSends = leanuitest::LeanWindowTest;

// The keyed Send has no reply count and no reset of its own: the line goes out as it is.
TEST_F(LeanSends, TheKeyedSendWritesTheLineAsItIs) {
    frmMainLean& window = load();
    const int64_t start = time.clock.nowMs();
    for (const char* line : {"1d ff", "\"Hi\""}) {
        window.txtFromInput->setText(QString::fromLatin1(line));
        window.btnSendInput_Click();
    }
    // Hex text becomes raw bytes, and a quoted string goes out with a newline added.
    EXPECT_EQ(usb.writes(), (std::vector<std::string>{"\x1D\xFF", "Hi\n"}));
    EXPECT_EQ(time.clock.nowMs(), start);
    EXPECT_FALSE(PortBusy);
    // The streamed front() is evaluated only when the check fails.
    EXPECT_TRUE(statusLines().empty()) << statusLines().front();

    // Once PortBusy is set, the same click is refused with a message and the write count stays at
    // 2.
    PortBusy = true;
    window.btnSendInput_Click();
    EXPECT_TRUE(shown("Port active, send aborted"));
    EXPECT_EQ(usb.writes().size(), 2u);
}

// A stored command with a reply count still only goes out: the lean build reads no reply.
TEST_F(LeanSends, FunctionModeSendsTheCommandWithoutWaiting) {
    write("cfgDlall.txt", {"[UTI]", "Status, 10 04 01, 1"});
    frmMainLean& window = load();
    window.OptFunction->setChecked(true);
    window.OptFunction_Click();
    window.lstCommands->setCurrentRow(0);
    window.lstCommands_Click();
    const int64_t start = time.clock.nowMs();
    window.btnSend_Click();
    // The stored command's reply count of 1 has no effect: only its bytes are written.
    EXPECT_EQ(usb.writes(), std::vector<std::string>{"\x10\x04\x01"});
    EXPECT_EQ(time.clock.nowMs(), start);
    EXPECT_TRUE(statusLines().empty()) << statusLines().front();
}

TEST_F(LeanSends, ResetPrinterSendsTheResetThroughTheUsbModule) {
    frmMainLean& window = load();
    window.btnReset_Click();
    EXPECT_EQ(usb.writes(), std::vector<std::string>{"\x1D\xFF"});
    EXPECT_EQ(statusLines(),
              (std::vector<std::string>{"Opening USB Port", "Sending Reset to USB Port", "Closing USB Port"}));

    // With the USB box cleared, the reset writes nothing and shows nothing; the status box is
    // cleared first so the empty check sees only this click.
    setup().chkUSB->setChecked(false);
    window.lstUtilityStatusBox->clear();
    window.btnReset_Click();
    EXPECT_EQ(usb.writes().size(), 1u);
    EXPECT_TRUE(statusLines().empty());
}

} // namespace
