/*
 * Tests the Setup window that the main window loads. It covers filling the controls from the [STA]
 * lines of cfgDlall.txt, the OPOS boxes that depend on a filter-driver entry in the machine
 * settings store, and the serial on and off buttons, as shown in the main window's port label.
 * loadSetup writes the configuration, loads the main window and returns its setup form. The tests
 * then read the form's controls and the shared globals.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include "dltool/ui/setup_window.h"
#include "tests/dltool/ui/main_window_fixture.h"

namespace {

class SetupWindow : public dluitest::MainWindowTest {
protected:
    // A Version entry under this key in machine.ini is what these tests use as an installed filter
    // driver; without it the OPOS boxes are hidden.
    void installFilterDriver() const {
        settingsStore.write("tarvik/machine.ini", "[Software\\VRN\\VRN FILTERDRIVER]\r\nVersion=2\r\n");
    }

    // Writes cfgDlall.txt before load, because the main window reads it while loading and builds
    // the setup form then.
    frmSetup& loadSetup(const std::vector<std::string>& config) {
        write("cfgDlall.txt", config);
        return *load().setupForm();
    }

    // True only when the serial frame and all four of its controls are enabled.
    static bool serialControlsEnabled(const frmSetup& setup) {
        return setup.fraCommSetup->isEnabled() && setup.cboomBaudList->isEnabled() && setup.cboomRS232->isEnabled() &&
               setup.cboomRS232Handshake->isEnabled() && setup.txtSettings->isEnabled();
    }
};

// The COM3 line sets baud and handshake, but the port box shows Com1 whatever port the file named.
// The settings text is built from the baud as 57600,n,8,1. Editing the name or the model updates
// the globals at once.
TEST_F(SetupWindow, StartUpFillsTheControlsFromTheSettings) {
    frmSetup& setup =
        loadSetup({"[STA]", "COM3, ON, 57600, XON/XOFF, DIRECT", "PTR, Acme, M300", "USEOPOS, Enable"});
    EXPECT_EQ(setup.windowTitle(), "Setup");
    EXPECT_EQ(setup.cboomBaud(), "57600");
    EXPECT_EQ(setup.cboomRS232->currentText(), "Com1"); // whatever port the file named
    EXPECT_EQ(setup.cboomRS232Handshake->currentText(), "Xon/Xoff");
    EXPECT_EQ(setup.txtSettings->text(), "57600,n,8,1");
    EXPECT_EQ(setup.txtCName->text(), "Acme");
    EXPECT_EQ(setup.txtPrinterModel->text(), "M300");
    EXPECT_TRUE(setup.chkOposSettings->isChecked());
    EXPECT_TRUE(PortOn);
    EXPECT_EQ(form->PortCaption(), "USB, PRINTER CLASS, ON");

    // Typing a name changes the setting.
    setup.txtCName->setText(QStringLiteral("Other Co"));
    setup.txtPrinterModel->setText(QStringLiteral("M420"));
    EXPECT_EQ(CompanyName, "Other Co");
    EXPECT_EQ(PrinterModel, "M420");
}

// Without the driver entry, an OPOS line is turned into DIRECT mode, the OPOS boxes are hidden and
// nothing is reported.
TEST_F(SetupWindow, WithoutTheFilterDriverTheOposBoxesAreHiddenAndTheModeIsDirect) {
    frmSetup& setup = loadSetup({"[STA]", "COM1, ON, 115200, DTR, OPOS"});
    EXPECT_EQ(ConnectionMode, "DIRECT");
    EXPECT_FALSE(setup.chkOPOS->isChecked());
    EXPECT_TRUE(setup.chkOPOS->isHidden());
    EXPECT_TRUE(setup.chkOposSettings->isHidden());
    EXPECT_FALSE(FilterDriverFound);
    EXPECT_TRUE(statusLines().empty()) << statusLines().front();
}

// With the entry but no running filter component, OPOS mode is kept and two error lines are
// reported. A DIRECT line, checked after a full reset, only notes the driver and reports nothing.
TEST_F(SetupWindow, WithTheDriverButNoRunningFilterComponentOposModeIsReported) {
    installFilterDriver();
    frmSetup& setup = loadSetup({"[STA]", "COM1, ON, 115200, DTR, OPOS"});
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"Error attempting to access the Filter Parser.",
                                                       "Is it installed and active?"}));
    EXPECT_FALSE(FilterDriverFound);
    EXPECT_EQ(ConnectionMode, "OPOS");
    EXPECT_FALSE(setup.chkOPOS->isHidden());
    EXPECT_TRUE(setup.chkOPOS->isChecked());

    // In direct mode the driver is only noted.
    form.reset();
    resetDownloadToolState();
    dltest::clearUsbPorts();
    loadSetup({"[STA]", "COM1, ON, 115200, DTR, DIRECT"});
    EXPECT_TRUE(statusLines().empty()) << statusLines().front();
    EXPECT_EQ(ConnectionMode, "DIRECT");
}

// With an empty configuration and the driver present, the OPOS settings box starts ticked. The
// mode is OPOS only while both boxes are ticked. The serial controls are enabled exactly when the
// mode is DIRECT, and unticking OPOS also disables the OPOS settings box.
TEST_F(SetupWindow, TheOposBoxesDecideTheModeAndTheSerialControls) {
    installFilterDriver();
    frmSetup& setup = loadSetup({});
    ASSERT_TRUE(setup.chkOposSettings->isChecked());

    setup.chkOPOS->setChecked(true);
    EXPECT_EQ(ConnectionMode, "OPOS");
    EXPECT_TRUE(setup.chkOposSettings->isEnabled());
    EXPECT_FALSE(serialControlsEnabled(setup));

    // Leaving the OPOS port settings goes back to direct mode although OPOS stays ticked.
    setup.chkOposSettings->setChecked(false);
    EXPECT_EQ(ConnectionMode, "DIRECT");
    EXPECT_TRUE(UseOwnPortSettings);
    EXPECT_TRUE(setup.chkOPOS->isChecked());
    EXPECT_TRUE(serialControlsEnabled(setup));

    setup.chkOposSettings->setChecked(true);
    EXPECT_EQ(ConnectionMode, "OPOS");
    EXPECT_FALSE(UseOwnPortSettings);
    EXPECT_FALSE(serialControlsEnabled(setup));

    setup.chkOPOS->setChecked(false);
    EXPECT_EQ(ConnectionMode, "DIRECT");
    EXPECT_FALSE(setup.chkOposSettings->isEnabled());
    EXPECT_TRUE(serialControlsEnabled(setup));

    // Each activation applies the OPOS box again.
    ConnectionMode = "OPOS";
    // ConnectionMode was forced to OPOS while the OPOS box is unticked, so activation sets it back
    // to DIRECT.
    setup.Form_Activate();
    EXPECT_EQ(ConnectionMode, "DIRECT");
}

// On writes the chosen port to PortSetting and shows a caption of port, baud, handshake and mode.
// CommonBtnOn(true, 4) opens at 9600. CommonBtnOn(true, 5) raises error 380 and leaves the port
// off, with 9600 kept in the baud box.
TEST_F(SetupWindow, TheSerialSwitchShowsItsStateInThePortLabel) {
    frmSetup& setup = loadSetup({});
    setup.cboomRS232->setCurrentText(QStringLiteral("Com3"));
    setup.cboomBaudList->setCurrentText(QStringLiteral("38400"));
    setup.btnOn_Click();
    EXPECT_EQ(PortSetting, "Com3");
    EXPECT_EQ(form->PortCaption(), "Com3, 38400, DTR, DIRECT");

    setup.btnOff_Click();
    EXPECT_EQ(form->PortCaption(), "Off");
    EXPECT_FALSE(PortOn);

    setup.CommonBtnOn(true, 4);
    EXPECT_EQ(form->PortCaption(), "Com3, 9600, DTR, DIRECT");

    setup.CommonBtnOn(true, 5);
    EXPECT_EQ(form->PortCaption(), "Off");
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"380: Invalid property value",
                                                       "Port already active. Unable to Open port for Comm"}));
    EXPECT_EQ(setup.cboomBaud(), "9600");

    // OPOS never reports itself closed, so its connection stays off.
    ConnectionMode = "OPOS";
    setup.CommonBtnOn(false, 0);
    EXPECT_EQ(form->PortCaption(), "Off");
}

} // namespace
