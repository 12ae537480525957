/*
 * Tests the serial dialog frmRs232 and the TCP dialog frmETHSetup on their own, through the shared
 * dialog values a caller fills in before showing a dialog and reads afterwards. Each test sets
 * DlgBaud, DlgFlow, DlgIpAddr or DlgOk, builds a dialog, drives its controls or click handlers
 * directly, and checks what the dialog shows and hands back. The fixture resets those values
 * before and after every test. It also holds a captured console whose list a test can check stays
 * empty.
 */
#include <gtest/gtest.h>

#include <string>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "portmgr/dialog_values.h"
#include "portmgr/ui/serial_settings_dialog.h"
#include "portmgr/ui/tcp_address_dialog.h"
#include "tests/support/fake_status_list.h"

namespace {

// Converts to std::string so EXPECT_EQ can compare against plain literals and print both sides.
std::string text(const QString& shown) { return shown.toStdString(); }

// Joins the entries with '|' in order, so items 9600 and 19200 give "9600|19200" and an empty box
// gives "".
std::string items(const QComboBox& box) {
    std::string all;
    for (int i = 0; i < box.count(); ++i)
        all += (i ? "|" : "") + text(box.itemText(i));
    return all;
}

// Same joining as for a combo box, over the list's rows.
std::string items(const QListWidget& list) {
    std::string all;
    for (int i = 0; i < list.count(); ++i)
        all += (i ? "|" : "") + text(list.item(i)->text());
    return all;
}

// The dialog values as a caller leaves them before it shows a dialog.
class SettingDialogsTest : public ::testing::Test {
protected:
    // Resetting on both ends keeps values left by one test from seeding the next test's dialogs.
    SettingDialogsTest() { resetDialogValues(); }
    ~SettingDialogsTest() override { resetDialogValues(); }
    testsupport::CapturedConsole console;
};

} // namespace

TEST_F(SettingDialogsTest, TheSerialDialogShowsTheGivenSettingsAndOnlyListedOnes) {
    struct Case {
        const char* baud;
        const char* flow;
        const char* shownBaud;
        const char* shownFlow;
    };
    // A value that is not among the listed choices falls back to 115200 and DTR; this includes an
    // empty one and "xon" in the wrong case. The last row shows each box falls back on its own:
    // 9600 is kept while the empty flow becomes DTR.
    const Case cases[] = {
        {"57600", "XON", "57600", "XON"},
        {"", "", "115200", "DTR"},
        {"4800", "xon", "115200", "DTR"},
        {"9600", "", "9600", "DTR"},
    };
    for (const Case& c : cases) {
        DlgBaud = c.baud;
        DlgFlow = c.flow;
        // The dialog is checked right after construction without being shown, so it must pick up
        // DlgBaud and DlgFlow when built; hence a new one per case.
        frmRs232 dialog;
        EXPECT_EQ(text(dialog.cboBaud->currentText()), c.shownBaud) << c.baud;
        EXPECT_EQ(text(dialog.cboFlow->currentText()), c.shownFlow) << c.flow;
    }

    frmRs232 dialog;
    EXPECT_EQ(text(dialog.windowTitle()), "Setup");
    // Only these five rates and two flow modes are offered, and the baud box cannot be typed into.
    EXPECT_EQ(items(*dialog.cboBaud), "9600|19200|38400|57600|115200");
    EXPECT_EQ(items(*dialog.cboFlow), "DTR|XON");
    EXPECT_FALSE(dialog.cboBaud->isEditable());
    EXPECT_EQ(text(dialog.lblBaudRAte->text()), "Baud Rate:");
    EXPECT_EQ(text(dialog.lblHandshake->text()), "Flow Control:");
    EXPECT_EQ(text(dialog.btnOk->text()), "Ok");
    EXPECT_EQ(text(dialog.btnCancel->text()), "Cancel");
}

TEST_F(SettingDialogsTest, TheSerialDialogHandsBackItsChoiceOnlyOnOk) {
    DlgBaud = "115200";
    DlgFlow = "DTR";
    {
        // This dialog lives in its own block, so it is gone before the Ok dialog below is built
        // from the same values.
        frmRs232 dialog;
        dialog.show();
        dialog.cboBaud->setCurrentText(QStringLiteral("19200"));
        dialog.cboFlow->setCurrentText(QStringLiteral("XON"));
        // Cancel hides the dialog and leaves DlgOk false and the values as they were, though both
        // boxes were changed.
        dialog.btnCancel_Click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(DlgOk);
        EXPECT_EQ(DlgBaud, "115200");
        EXPECT_EQ(DlgFlow, "DTR");
    }
    frmRs232 dialog;
    dialog.show();
    dialog.cboBaud->setCurrentText(QStringLiteral("19200"));
    dialog.cboFlow->setCurrentText(QStringLiteral("XON"));
    // Ok copies the boxes' current texts into DlgBaud and DlgFlow and sets DlgOk.
    dialog.btnOk_Click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(DlgOk);
    EXPECT_EQ(DlgBaud, "19200");
    EXPECT_EQ(DlgFlow, "XON");
    EXPECT_TRUE(console.list.items.empty());
}

TEST_F(SettingDialogsTest, TheTcpDialogStartsEmptyAndWantsAnAddressAndAPortNumber) {
    // The address and DlgOk are preset to show that showing the dialog ignores the old address and
    // clears DlgOk.
    DlgIpAddr = "10.0.0.1";
    DlgOk = true;
    frmETHSetup dialog;
    dialog.show();
    EXPECT_TRUE(dialog.txtIPAddress->text().isEmpty());
    EXPECT_FALSE(DlgOk);

    // Every text here is refused while the dialog stays open, one status line each. An empty or
    // blank address is missing, and ports 0 and 70000 lie outside 1 to 65535.
    for (const char* typed : {"", " , 9100", "127.0.0.1, 0", "127.0.0.1, 70000"}) {
        dialog.txtIPAddress->setText(QString::fromLatin1(typed));
        dialog.btnOk_Click();
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(items(*dialog.lstSetupStatus),
              "Missing IP Address|Missing IP Address|"
              "Invalid TCP port \"0\": use a number from 1 to 65535|"
              "Invalid TCP port \"70000\": use a number from 1 to 65535");
    // The newest line is brought into view, nothing stays selected.
    EXPECT_EQ(dialog.lstSetupStatus->currentRow(), 3);
    EXPECT_TRUE(dialog.lstSetupStatus->selectedItems().isEmpty());
    EXPECT_FALSE(DlgOk);
    // A refused Ok leaves DlgIpAddr untouched.
    EXPECT_EQ(DlgIpAddr, "10.0.0.1");

    dialog.btnCancel_Click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(DlgOk);

    EXPECT_EQ(text(dialog.windowTitle()), "Setup");
    EXPECT_EQ(text(dialog.lblIPAddress->text()), "IP Address:");
    EXPECT_EQ(text(dialog.lblSample->text()), "(Format: W.X.Y.Z)");
    EXPECT_EQ(text(dialog.lblStatsu->text()), "Status:");
    EXPECT_EQ(text(dialog.btnOk->text()), "Ok");
    EXPECT_EQ(text(dialog.btnCancel->text()), "Cancel");
}

TEST_F(SettingDialogsTest, TheTcpDialogHandsBackAddressAndPort) {
    struct Case {
        const char* typed;
        const char* address;
        const char* port;
    };
    // No port, or a comma with nothing after it, gives 9001; any number inside the range passes as
    // typed, as 515 and 10001 show.
    const Case cases[] = {
        {"192.168.0.20", "192.168.0.20", "9001"},
        {"192.168.0.20,", "192.168.0.20", "9001"},
        {"192.168.0.20, 9100", "192.168.0.20", "9100"},
        {"192.168.0.20, 515", "192.168.0.20", "515"},
        {"192.168.0.20, 10001", "192.168.0.20", "10001"},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh dialog, because a successful Ok hides it.
        frmETHSetup dialog;
        dialog.show();
        dialog.txtIPAddress->setText(QString::fromLatin1(c.typed));
        dialog.btnOk_Click();
        EXPECT_FALSE(dialog.isVisible()) << c.typed;
        EXPECT_TRUE(DlgOk) << c.typed;
        EXPECT_EQ(DlgIpAddr, c.address) << c.typed;
        EXPECT_EQ(DlgIpPort, c.port) << c.typed;
    }
}
