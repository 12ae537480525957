/*
 * Tests the setup window frmSetup over the scripted ports of PortManagerTest. It covers the
 * devices offered, the port table shown in lstPortStatus, and adding devices through the serial
 * and TCP dialogs. It also covers removing entries, switching lines on and off, writing the table
 * back on close, and saving Startup.ini on Remember. Each modal dialog is answered through
 * answerNextModal, queued just before the action that opens it, so the answer runs inside the
 * dialog's own event loop. Results are read from the window's lists and from the shared port
 * state: PortCfg, PortCollection, ComSettings, NumPorts, TcpAddr and TcpPort.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "portmgr/dialog_values.h"
#include "portmgr/port_manager.h"
#include "portmgr/ui/serial_settings_dialog.h"
#include "portmgr/ui/setup_window.h"
#include "portmgr/ui/tcp_address_dialog.h"
#include "tests/portmgr/port_manager_fixture.h"
#include "tests/portmgr/ui/modal_answer.h"
#include "tests/sim/sim_printer.h"

namespace {

using Lines = std::vector<std::string>;

// Returns the row texts in row order, so whole lists compare against a Lines literal.
Lines items(const QListWidget& list) {
    Lines all;
    for (int i = 0; i < list.count(); ++i)
        all.push_back(list.item(i)->text().toStdString());
    return all;
}

} // namespace

// The setup window on scripted ports, its dialogs answered through their own controls.
class SetupWindowTest : public PortManagerTest {
protected:
    // Six ports leave room for every device the tests add; the refusal test lowers the limit to 1.
    SetupWindowTest() {
        resetDialogValues();
        MaxPorts = 6;
    }
    ~SetupWindowTest() override {
        // A dialog answer that found no dialog must not reach the next test.
        QCoreApplication::processEvents();
    }

    // Double-clicks the device-list item `text`.
    static void addDevice(frmSetup& window, const char* text) {
        // An exact match is needed. On zero or several matches the ASSERT fails and returns from
        // this helper only, without the double-click.
        const auto found = window.lstComDevice->findItems(QString::fromLatin1(text), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        window.lstComDevice->setCurrentItem(found.front());
        // The double-click handler acts on the current item, so the item is made current first.
        window.lstComDevice_DblClick();
    }

    // Must be called before the action that brings up the serial dialog, since the queued answer
    // only runs once that dialog's loop is up.
    static void answerSerial(const char* baud, const char* flow) {
        answerNextModal<frmRs232>([=](frmRs232& dialog) {
            dialog.cboBaud->setCurrentText(QString::fromLatin1(baud));
            dialog.cboFlow->setCurrentText(QString::fromLatin1(flow));
            dialog.btnOk->click();
        });
    }

    static void answerTcp(const std::string& typed) {
        // The typed text is copied into the answer, so a temporary string passed in is still there
        // when the dialog comes up.
        answerNextModal<frmETHSetup>([=](frmETHSetup& dialog) {
            dialog.txtIPAddress->setText(QString::fromStdString(typed));
            dialog.btnOk->click();
        });
    }
};

TEST_F(SetupWindowTest, TheWindowShowsItsControlsAndThePortTable) {
    setTable({"COM1, 115200, DTR, OFF", "LPT1, OFF"});
    frmSetup window;

    EXPECT_EQ(window.windowTitle().toStdString(), "Setup");
    // The device list has this fixed order, with COM3 to COM9 and LPT2 to LPT3 listed after
    // Ethernet and LPT1.
    EXPECT_EQ(items(*window.lstComDevice),
              (Lines{"COM1", "COM2", "USB Native", "USB Printer Class", "Ethernet", "LPT1", "COM3",
                     "COM4", "COM5", "COM6", "COM7", "COM8", "COM9", "LPT2", "LPT3"}));
    // Captions are read through the "text" property, so labels and buttons are checked by the same
    // loop.
    const std::pair<QWidget*, const char*> captions[] = {
        {window.lblComSetup, "Communications Setup"}, {window.lblSelectDev, "Select From:"},
        {window.lblDevice, "Defined Device(s):"},      {window.lblEdit, "Double Click to Edit"},
        {window.lblStatus, "Status:"},                 {window.btnOn, "On"},
        {window.btnOff, "Off"},                        {window.btnRemoveConfiguration, "Remove"},
        {window.btnRemember, "Remember Configuration"}, {window.btnClearStatus, "Clear"},
        {window.btnExit, "OK"},
    };
    for (const auto& [widget, caption] : captions) {
        const QString shown = widget->property("text").toString();
        EXPECT_EQ(shown.toStdString(), caption);
    }
    EXPECT_EQ(items(*window.lstPortStatus), (Lines{"COM1, 115200, DTR, OFF", "LPT1, OFF"}));
    // The first table line starts out selected.
    EXPECT_EQ(window.lstPortStatus->currentRow(), 0);
}

TEST_F(SetupWindowTest, DevicesAreAddedThroughTheirDialogs) {
    frmSetup window;

    // Each answer is queued right before the addDevice that opens its dialog. USB Native opens no
    // dialog and needs no answer.
    answerSerial("38400", "XON");
    addDevice(window, "COM4");
    answerTcp("127.0.0.1, 9100");
    addDevice(window, "Ethernet");
    addDevice(window, "USB Native");
    // A cancelled dialog adds nothing.
    answerNextModal<frmRs232>([](frmRs232& dialog) { dialog.btnCancel->click(); });
    addDevice(window, "COM2");
    // Closing the TCP dialog without Ok also adds nothing.
    answerNextModal<frmETHSetup>([](frmETHSetup& dialog) { dialog.close(); });
    addDevice(window, "Ethernet");

    // Serial lines read "COMn, baud, flow", TCP lines "TCP, address, port" and USB lines "USB,
    // NATIVE". A new line always starts OFF, and the selection follows the last line added, row 2.
    EXPECT_EQ(items(*window.lstPortStatus), (Lines{"COM4, 38400, XON, OFF", "TCP, 127.0.0.1, 9100, OFF",
                                                    "USB, NATIVE, OFF"}));
    EXPECT_EQ(window.lstPortStatus->currentRow(), 2);
    // ComSettings counts from 0, so COM4's settings sit at index 3; the cancelled COM2 left index
    // 1 empty.
    EXPECT_EQ(ComSettings[3].Baud, "38400");
    EXPECT_TRUE(ComSettings[1].Baud.empty());
    // Keys count from 1: the third line added, USB Native, has the key "USB, N".
    EXPECT_EQ(PortCollection.keyAt(3), "USB, N");

    // The serial dialog comes up with the port's settings; an edit keeps the entry's place.
    window.lstPortStatus->setCurrentRow(0);
    answerNextModal<frmRs232>([](frmRs232& dialog) {
        EXPECT_EQ(dialog.cboBaud->currentText().toStdString(), "38400");
        EXPECT_EQ(dialog.cboFlow->currentText().toStdString(), "XON");
        dialog.cboBaud->setCurrentText(QStringLiteral("9600"));
        dialog.btnOk->click();
    });
    // Editing the selected COM4 line replaces it in place rather than appending a new one.
    window.lstPortStatus_DblClick();
    EXPECT_EQ(items(*window.lstPortStatus).front(), "COM4, 9600, XON, OFF");
    EXPECT_EQ(window.lstPortStatus->currentRow(), 0);
    EXPECT_EQ(window.lstSetupStatus->count(), 0);
}

TEST_F(SetupWindowTest, RefusalsAndFailuresAreShownInTheStatusList) {
    // With one port allowed and LPT1 already defined, adding LPT2 is refused with the two status
    // lines checked below.
    MaxPorts = 1;
    setTable({"LPT1, OFF"});
    ConfigureDevices();
    frmSetup window;

    addDevice(window, "LPT2");
    window.btnOn_Click();
    EXPECT_EQ(items(*window.lstPortStatus), Lines{"LPT1, ON"});
    // The scripted port is made to fail its close, so Off leaves the line ON. Its 53-character
    // reason is cut after 42 characters into "...status li" and "ne can hold".
    portAt(1).closeSucceeds = false;
    portAt(1).failureText = "a reason that is longer than one status line can hold";
    window.btnOff_Click();

    EXPECT_EQ(items(*window.lstSetupStatus),
              (Lines{"Exceeded number of ports permitted.", "Please remove a port before adding one.",
                     "a reason that is longer than one status li", "ne can hold"}));
    // The last status line is made current, keeping the newest message in view.
    EXPECT_EQ(window.lstSetupStatus->currentRow(), 3);
    EXPECT_EQ(items(*window.lstPortStatus), Lines{"LPT1, ON"});

    window.btnClearStatus_Click();
    EXPECT_EQ(window.lstSetupStatus->count(), 0);
}

TEST_F(SetupWindowTest, ThePickedEntryIsTheOneRemoved) {
    setTable({"COM1, 115200, DTR, OFF", "LPT1, OFF", "LPT2, OFF"});
    ConfigureDevices();
    frmSetup window;

    // Row 1 is LPT1, the middle entry.
    window.lstPortStatus->setCurrentRow(1);
    window.btnRemoveConfiguration_Click();

    EXPECT_EQ(items(*window.lstPortStatus), (Lines{"COM1, 115200, DTR, OFF", "LPT2, OFF"}));
    // The selection stays on row 1, now LPT2. The collection closes up, so key 2 is LPT2 and key 3
    // is empty.
    EXPECT_EQ(window.lstPortStatus->currentRow(), 1);
    EXPECT_EQ(PortCollection.keyAt(2), "LPT2");
    EXPECT_EQ(PortCollection.keyAt(3), "");
}

TEST_F(SetupWindowTest, ClosingTheWindowAnyWayWritesTheTableBack) {
    setTable({"COM1, 115200, DTR, OFF"});
    ConfigureDevices();
    // Both ways of closing, the OK button and the window's close box, are tried on the same table.
    for (const bool closeBox : {false, true}) {
        frmSetup window;
        window.show();
        addDevice(window, closeBox ? "LPT2" : "LPT1");
        if (closeBox)
            window.close();
        else
            window.btnExit_Click();
        EXPECT_FALSE(window.isVisible());
        // Either way the window reports Accepted.
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    // The second window starts with the first line selected: LPT2 goes in after it.
    EXPECT_EQ(NumPorts, 3);
    // Both added lines stay in the table after their windows close, three in all.
    EXPECT_EQ(PortCfg.lines(), (Lines{"COM1, 115200, DTR, OFF", "LPT2, OFF", "LPT1, OFF"}));
    // OK does not save.
    EXPECT_TRUE(testsupport::TempFolder::read(folder.file("Startup.ini")).empty());
}

TEST_F(SetupWindowTest, RememberSavesStartupIniAndStaysOpen) {
    // Remember must write the new lines into the Communication section and carry the OTHER section
    // over unchanged.
    writeStartupIni("[Communication]\r\nCOM1=9600, XON, OFF\r\n[OTHER]\r\nMAXPORTS=3\r\n");
    ASSERT_TRUE(Startup());
    ConfigureDevices();
    frmSetup window;
    window.show();
    addDevice(window, "USB Printer Class");
    // An address and port with no blank after the comma are accepted.
    answerTcp("127.0.0.9,9200");
    addDevice(window, "Ethernet");

    window.btnRemember_Click();

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(items(*window.lstSetupStatus), Lines{"Configuration update complete"});
    // Each line is saved as its type name, an equals sign and the rest of the line, in table
    // order.
    EXPECT_EQ(testsupport::TempFolder::read(folder.file("Startup.ini")),
              "[Communication]\r\nCOM1=9600, XON, OFF\r\nUSB=PRINTER CLASS, OFF\r\n"
              "TCP=127.0.0.9, 9200, OFF\r\n[OTHER]\r\nMAXPORTS=3\r\n");
    const Lines saved = PortCfg.lines();
    // Reading the saved file back gives the same table and the recorded TCP address and port.
    ASSERT_TRUE(Startup());
    EXPECT_EQ(PortCfg.lines(), saved);
    EXPECT_EQ(TcpAddr, "127.0.0.9");
    EXPECT_EQ(TcpPort, "9200");
    window.btnExit_Click();
}

TEST_F(SetupWindowTest, OnAndOffConnectAndDropAPrinterOverTcp) {
    // With no port maker the real port classes are used, so turning the line on makes an actual
    // TCP connection to the simulated printer.
    setPortMaker(nullptr); // the port classes themselves
    sim::SimPrinter printer;
    const uint16_t port = printer.listenTcpOnFourDigitPort();
    ASSERT_NE(port, 0);
    const std::string line = "TCP, 127.0.0.1, " + std::to_string(port);
    frmSetup window;

    answerTcp("127.0.0.1, " + std::to_string(port));
    addDevice(window, "Ethernet");
    window.btnOn_Click();
    EXPECT_EQ(items(*window.lstPortStatus), Lines{line + ", ON"});
    // The count is the printer's total connections: 1 after the first On, 2 after the second.
    EXPECT_TRUE(printer.waitForConnections(1, 5000));

    window.btnOff_Click();
    EXPECT_EQ(items(*window.lstPortStatus), Lines{line + ", OFF"});
    window.btnOn_Click();
    EXPECT_TRUE(printer.waitForConnections(2, 5000));

    // While it is on, its address stays.
    answerTcp("127.0.0.2");
    window.lstPortStatus_DblClick();
    EXPECT_EQ(items(*window.lstPortStatus), Lines{line + ", ON"});
    EXPECT_EQ(items(*window.lstSetupStatus), Lines{"Can't change IP address on open TCP Port"});
    EXPECT_EQ(TcpAddr, "127.0.0.1");

    window.btnExit_Click();
    // Exit leaves the line ON, so it is closed here to drop the connection before the printer
    // goes.
    EXPECT_EQ(PortCfg.lines(), Lines{line + ", ON"});
    EXPECT_TRUE(ClosePort(PortCfg(1), 1)) << PortErrText;
}
