#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "tests/dltool_lean/ui/lean_window_fixture.h"

namespace {

class LeanSetupWindow : public leanuitest::LeanWindowTest {
protected:
    std::vector<QWidget*> usbControls() const {
        frmSetupLean& s = setup();
        return {s.chkOposSettings, s.chkOPOS,      s.fraCommSetup,    s.cboomBaudList, s.cboomRS232,
                s.cboomRS232Handshake, s.txtSettings, form->optDownLoad, form->optFlash, form->optBoot,
                s.lblBaud,         s.lblPort,      s.lblHands,        s.lblSettings};
    }

    void expectEnabled(bool enabled) const {
        for (QWidget* control : usbControls())
            EXPECT_EQ(control->isEnabled(), enabled) << control->objectName().toStdString();
    }
};

TEST_F(LeanSetupWindow, TheUsbBoxSwitchesBetweenUsbAndDirect) {
    load();
    frmSetupLean& s = setup();

    s.chkUSB->setChecked(false);
    EXPECT_EQ(ConnectionMode, "DIRECT");
    EXPECT_EQ(form->PortCaption(), "Off");
    expectEnabled(true);

    s.chkUSB->setChecked(true);
    EXPECT_EQ(ConnectionMode, "USB");
    EXPECT_EQ(form->PortCaption(), "USB");
    expectEnabled(false);

    // Unticking always gives DIRECT, also when the mode was OPOS before the box was ticked.
    s.chkUSB->setChecked(false);
    s.chkOPOS->setChecked(true);
    ASSERT_EQ(ConnectionMode, "OPOS");
    s.chkUSB->setChecked(true);
    s.chkUSB->setChecked(false);
    EXPECT_EQ(ConnectionMode, "DIRECT");
    EXPECT_TRUE(statusLines().empty()) << statusLines().front();
}

// Showing the setup window must not take the tool off USB.
TEST_F(LeanSetupWindow, ActivatingTheWindowKeepsUsbWhileTheBoxIsTicked) {
    load();
    setup().Form_Activate();
    EXPECT_EQ(ConnectionMode, "USB");

    // Unticked, the OPOS boxes decide again, as in the download tool.
    setup().chkUSB->setChecked(false);
    ConnectionMode = "OPOS";
    setup().Form_Activate();
    EXPECT_EQ(ConnectionMode, "DIRECT");
}

// The serial switch leaves the port label on USB while the box is ticked.
TEST_F(LeanSetupWindow, TheSerialSwitchLeavesTheLabelOnUsb) {
    load();
    setup().btnOn_Click();
    EXPECT_EQ(form->PortCaption(), "USB");
    setup().btnOff_Click();
    EXPECT_EQ(form->PortCaption(), "USB");
    EXPECT_FALSE(PortOn);

    setup().chkUSB->setChecked(false);
    setup().cboomRS232->setCurrentIndex(2);
    setup().btnOn_Click();
    EXPECT_EQ(form->PortCaption(), "Com3, 115200, DTR, DIRECT");
}

// A "[POR" line configures the serial connection; without the filter driver that is DIRECT, and
// the USB box follows, so nothing more goes to the printer.
TEST_F(LeanSetupWindow, APortLineInACommandFileTakesTheToolToItsSerialSettings) {
    load();
    write("main.txt", {"[POR] COM2 ON 57600 DTR", "[HEX] 1B 40"});
    form->txtFrom->setText(QString::fromStdString(home.file("main.txt")));
    form->btnSend_Click();

    EXPECT_EQ(ConnectionMode, "DIRECT");
    EXPECT_FALSE(setup().chkUSB->isChecked());
    EXPECT_EQ(setup().cboomBaud(), "57600");
    EXPECT_EQ(form->PortCaption(), "Com1, 57600, DTR, DIRECT");
    EXPECT_TRUE(shown("USB Port not selected, nothing sent"));
    EXPECT_TRUE(usb.writes().empty());
    EXPECT_FALSE(PortBusy);
}

} // namespace
