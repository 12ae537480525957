/*
 * Checks the console's Setup button on the ports of PortManagerTest. answerNextModal runs its
 * callback on the setup window once that window is modal, and the button's click returns only
 * after the window closes. The port list and the engine's hold are checked after that.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <QListWidget>
#include <QPushButton>

#include "console/console_window.h"
#include "portmgr/port_manager.h"
#include "portmgr/ui/setup_window.h"
#include "script/engine_pass.h"
#include "tests/portmgr/port_manager_fixture.h"
#include "tests/portmgr/ui/modal_answer.h"

// The console's Setup button on scripted ports.
class SetupButtonTest : public PortManagerTest {};

TEST_F(SetupButtonTest, TheSetupWindowHoldsTheEngineAndThePortListFollowsIt) {
    MaxPorts = 3;
    setTable({"COM1, 115200, DTR, OFF", "LPT1, OFF"});
    ConfigureDevices();
    frmMain console([](int) {});
    console.lstPorts->setCurrentRow(1);
    ASSERT_TRUE(EngineFree());

    bool heldMeanwhile = false;
    // Row 14 of the device list is LPT3, and double-clicking it adds that device. Removing row 0
    // then drops the COM1 line.
    answerNextModal<frmSetup>([&](frmSetup& setup) {
        heldMeanwhile = !EngineFree();
        setup.lstComDevice->setCurrentRow(14); // LPT3
        setup.lstComDevice_DblClick();
        setup.lstPortStatus->setCurrentRow(0);
        setup.btnRemoveConfiguration_Click();
        setup.btnExit->click();
    });
    console.btnSetup->click();

    EXPECT_TRUE(heldMeanwhile);
    EXPECT_TRUE(EngineFree());
    ASSERT_EQ(console.lstPorts->count(), 2);
    // LPT3 went in after the first line, which was then removed.
    EXPECT_EQ(console.lstPorts->item(0)->text().toStdString(), "LPT3, OFF");
    EXPECT_EQ(console.lstPorts->item(1)->text().toStdString(), "LPT1, OFF");
    // The selection stays on port 1 even though the list under it has changed.
    EXPECT_EQ(console.selectedPort(), 1);
    EXPECT_EQ(console.btnSetup->text().toStdString(), "Setup");
}

TEST_F(SetupButtonTest, TheSetupWindowDoesNotOpenWhileAPortHasWorkUnderWay) {
    MaxPorts = 3;
    setTable({"COM1, 115200, DTR, OFF", "LPT1, OFF"});
    ConfigureDevices();
    frmMain console([](int) {});
    bool opened = false;
    // If any window does open, it is closed by a zero-delay timer so that the click can return,
    // and the close is recorded in opened.
    const auto closeAnyModal = [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget* shown = QApplication::activeModalWidget()) {
                opened = true;
                shown->close();
            }
        });
    };

    for (const auto& busy : std::vector<std::function<void(PortWorkEntry&)>>{
             [](PortWorkEntry& w) { w.ScriptActive = true; },
             [](PortWorkEntry& w) { w.WritePending = true; },
             [](PortWorkEntry& w) { w.ImageDlActive = true; }}) {
        portWork(2) = PortWorkEntry{};
        busy(portWork(2));
        console.lstStatus->clear();
        closeAnyModal();
        console.btnSetup->click();
        // When no window opens, no modal loop runs, so this is what runs the queued timer.
        QCoreApplication::processEvents();
        EXPECT_FALSE(opened);
        ASSERT_EQ(console.lstStatus->count(), 1);
        EXPECT_EQ(console.lstStatus->item(0)->text().toStdString(), "Port  2 is active");
    }

    // With port 2's work cleared, the same click opens the window.
    portWork(2) = PortWorkEntry{};
    closeAnyModal();
    console.btnSetup->click();
    EXPECT_TRUE(opened);
}
