/*
 * Loads the lean main window under different cfgDlall.txt contents and checks how it starts. A
 * manual start lands on USB with the timer stopped and the time label and count boxes hidden. No
 * exit happens, no status line is shown and no pipe is opened; the setup window is loaded with the
 * USB box ticked and its serial controls disabled. A serial startup line only stores the baud and
 * flow values. In automatic mode the run happens inside load(), writes through the fake USB, exits
 * with 0, and records either success or, when no printer is listed, failure.
 */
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

using LeanStartUp = leanuitest::LeanWindowTest;

TEST_F(LeanStartUp, AManualStartIsOnUsbWithoutTimerClockOrCountBoxes) {
    frmMainLean& window = load();

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Download");
    EXPECT_EQ(PortSetting, "USB");
    EXPECT_EQ(ConnectionMode, "USB");
    EXPECT_EQ(window.PortCaption(), "USB");
    EXPECT_FALSE(window.tmrMain.isActive());
    EXPECT_TRUE(window.lblTimeIs->isHidden());
    EXPECT_TRUE(window.txtInCount->isHidden());
    EXPECT_TRUE(window.txtKInCount->isHidden());
    // No handler is attached to a double-click on the port label.
    EXPECT_FALSE(window.lblPort->onDoubleClick);
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(statusLines().empty()) << statusLines().front();
    // Nothing reaches for the printer until something is sent.
    EXPECT_TRUE(usb.pipesOpened().empty());

    frmSetupLean& setupWindow = setup();
    EXPECT_TRUE(setupWindow.loaded());
    EXPECT_TRUE(setupWindow.chkUSB->isChecked());
    // While the USB box is ticked, every serial and OPOS control starts disabled, and so do the
    // three download-mode options on the main window.
    for (QWidget* control : std::initializer_list<QWidget*>{
             setupWindow.chkOposSettings, setupWindow.chkOPOS, setupWindow.fraCommSetup, setupWindow.cboomBaudList,
             setupWindow.cboomRS232, setupWindow.cboomRS232Handshake, setupWindow.txtSettings, window.optDownLoad,
             window.optFlash, window.optBoot, setupWindow.lblBaud, setupWindow.lblPort, setupWindow.lblHands,
             setupWindow.lblSettings})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();

    // Function mode keeps the count box out of sight.
    window.OptFunction->setChecked(true);
    window.OptFunction_Click();
    EXPECT_FALSE(window.lstCommands->isHidden());
    EXPECT_TRUE(window.txtInCount->isHidden());
}

// A serial line feeds the setup window, and the tool stays on USB.
TEST_F(LeanStartUp, ASerialConfigurationLineLeavesTheToolOnUsb) {
    // The line names COM3 and DIRECT, but only BaudRate and FlowControl take its values; port,
    // mode, caption and USB box all stay on USB.
    write("cfgDlall.txt", {"[STA]", "COM3, ON, 57600, XON/XOFF, DIRECT"});
    frmMainLean& window = load();
    EXPECT_EQ(BaudRate, "57600");
    EXPECT_EQ(FlowControl, "XON/XOFF");
    EXPECT_EQ(PortSetting, "USB");
    EXPECT_EQ(ConnectionMode, "USB");
    EXPECT_EQ(window.PortCaption(), "USB");
    EXPECT_TRUE(setup().chkUSB->isChecked());
    EXPECT_TRUE(statusLines().empty()) << statusLines().front();
}

TEST_F(LeanStartUp, AutomaticModeRunsAtOnceThroughTheUsbModuleAndEnds) {
    write("cfgDlall.txt", {"[STA]", "MODE, AUTO", "FILE, main.txt"});
    write("main.txt", {"[HEX] 1B 40", "[TEXT] Hi"});
    const int64_t start = time.clock.nowMs();
    load();
    EXPECT_EQ(exits, std::vector<int>{0});
    // The clock has not moved, so the automatic run waited for nothing.
    EXPECT_EQ(time.clock.nowMs(), start);
    EXPECT_EQ(usb.writes(), (std::vector<std::string>{"\x1B\x40", "Hi\n"}));
    EXPECT_NE(statusRecords().find("Download OK"), std::string::npos);
}

TEST_F(LeanStartUp, AnAutomaticRunWithoutAPrinterIsRecordedAsFailed) {
    write("cfgDlall.txt", {"[STA]", "MODE, AUTO", "FILE, main.txt"});
    write("main.txt", {"[HEX] 1B 40"});
    // A fake with no interface added lists no printer. The open fails with the listing error, the
    // exit code is still 0, and the status record says Download Fail.
    testsupport::FakeUsb absent;
    SetUsbModuleBackend(absent.factory());
    load();
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_TRUE(shown("EnumDevError: 259"));
    EXPECT_NE(statusRecords().find("Download Fail"), std::string::npos);
}

} // namespace
