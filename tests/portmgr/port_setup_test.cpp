#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dispatcher.h"
#include "portmgr/dialog_values.h"
#include "portmgr/ini_values.h"
#include "portmgr/port_line.h"
#include "portmgr/port_manager.h"
#include "portmgr/port_setup.h"
#include "ports/serial_settings.h"
#include "tests/portmgr/port_manager_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Setting dialogs that answer as the test says; an unanswered dialog is cancelled.
class FakeDialogs : public SetupDialogs {
public:
    void ShowSerialDialog() override {
        shown.push_back("serial " + DlgBaud + "/" + DlgFlow);
        if (serial)
            serial();
    }
    void ShowTcpDialog() override {
        shown.push_back("tcp");
        if (tcp)
            tcp();
    }

    std::function<void()> serial;
    std::function<void()> tcp;
    std::vector<std::string> shown;
};

} // namespace

// The setup window's work on scripted ports: the list, the port objects behind it and the status
// lines.
class PortSetupTest : public PortManagerTest {
protected:
    PortSetupTest() { resetDialogValues(); }

    // The program as the window finds it: `lines` read at start-up, their objects made and
    // the ON ones opened.
    void start(const Lines& lines, int16_t maxPorts = 6) {
        PortCollection.clear();
        setTable(lines);
        MaxPorts = maxPorts;
        for (const std::string& line : lines)
            if (portKind(line) == PortKind::Com)
                comSettingOf(line) = {iniField(line, 2), iniField(line, 3), iniField(line, 4)};
        ConfigureDevices();
        editor.Load();
    }

    void confirmSerial(const std::string& baud, const std::string& flow) {
        dialogs.serial = [=] {
            DlgBaud = baud;
            DlgFlow = flow;
            DlgOk = true;
        };
    }
    void confirmTcp(const std::string& address, const std::string& port) {
        dialogs.tcp = [=] {
            DlgIpAddr = address;
            DlgIpPort = port;
            DlgOk = true;
        };
    }

    // The device key at positions 1 to 6 ("" where none).
    static Lines keys() {
        Lines result;
        for (int position = 1; position <= PortObjectTable::kPositions; ++position)
            result.push_back(PortCollection.keyAt(position));
        return result;
    }

    FakeDialogs dialogs;
    PortSetupEditor editor{dialogs};
};

TEST_F(PortSetupTest, EachKindOfDeviceIsAddedOffWithItsObjectAtTheEnd) {
    start({});
    confirmSerial("57600", "XON");
    confirmTcp("127.0.0.1", "9100");
    for (const char* item : {"COM3", "USB Printer Class", "Ethernet", "LPT2", "COM1"})
        editor.AddDeviceItem(item);

    EXPECT_EQ(editor.entries(), (Lines{"COM3, 57600, XON, OFF", "USB, PRINTER CLASS, OFF",
                                       "TCP, 127.0.0.1, 9100, OFF", "LPT2, OFF",
                                       "COM1, 57600, XON, OFF"}));
    EXPECT_EQ(editor.selected(), 4);
    EXPECT_EQ(keys(), (Lines{"COM3", "USB, P", "TCP", "LPT2", "COM1", ""}));
    EXPECT_TRUE(editor.statusLines().empty());
    // The settings are kept beside the lines; a serial port never set up offers none.
    EXPECT_EQ(dialogs.shown, (Lines{"serial /", "tcp", "serial /"}));
    EXPECT_EQ(ComSettings[2].Baud, "57600");
    EXPECT_EQ(ComSettings[2].Flow, "XON");
    EXPECT_EQ(TcpAddr, "127.0.0.1");
    EXPECT_EQ(TcpPort, "9100");
    // New lines are off: nothing was opened.
    for (const auto& port : made)
        for (const auto& call : port->calls)
            EXPECT_NE(call.rfind("OpenComm", 0), 0u) << call;
    // The port table follows only when the window writes it back.
    EXPECT_EQ(NumPorts, 0);
    EXPECT_TRUE(editor.WriteBack());
    EXPECT_EQ(NumPorts, 5);
    EXPECT_EQ(PortCfg.lines(), editor.entries());
    EXPECT_EQ(editor.selected(), 4);

    editor.AddDeviceItem("USB Native");
    EXPECT_EQ(editor.statusLines(), (Lines{"Please delete Printer Class USB Device",
                                           "before adding Native Mode USB Device"}));
}

TEST_F(PortSetupTest, ACancelledDialogAddsAndChangesNothing) {
    start({"COM1, 9600, XON, OFF"});
    TcpAddr = "10.0.0.5";
    TcpPort = "9000";

    editor.AddDeviceItem("COM2");
    editor.AddDeviceItem("Ethernet");
    editor.EditSelected();

    EXPECT_EQ(dialogs.shown, (Lines{"serial /", "tcp", "serial 9600/XON"}));
    EXPECT_EQ(editor.entries(), Lines{"COM1, 9600, XON, OFF"});
    EXPECT_EQ(ComSettings[0].Baud, "9600");
    EXPECT_EQ(ComSettings[0].Flow, "XON");
    EXPECT_TRUE(ComSettings[1].Baud.empty());
    EXPECT_EQ(TcpAddr, "10.0.0.5");
    EXPECT_EQ(TcpPort, "9000");
    EXPECT_FALSE(DlgOk);
}

TEST_F(PortSetupTest, RefusedDevicesSayWhyAndLeaveListAndObjectsAlone) {
    struct Case {
        Lines lines;
        int16_t maxPorts;
        const char* item;
        Lines status;
    };
    const Lines limit = {"Exceeded number of ports permitted.",
                         "Please remove a port before adding one."};
    const Lines duplicate = {"Port or device already defined."};
    const Lines nativeFirst = {"Please delete Native USB Device", "before adding Printer Class Device"};
    const Lines classFirst = {"Please delete Printer Class USB Device",
                              "before adding Native Mode USB Device"};
    const Case cases[] = {
        {{"COM1, 115200, DTR, OFF"}, 1, "LPT1", limit},
        {{"COM1, 115200, DTR, OFF"}, 0, "COM2", limit},
        {{"USB, PRINTER CLASS, OFF"}, 6, "USB Native", classFirst},
        {{"USB, NATIVE, OFF"}, 6, "USB Printer Class", nativeFirst},
        {{"USB, native, OFF"}, 6, "USB Printer Class", nativeFirst},
        {{"USB, Native, OFF"}, 6, "USB Native", duplicate},
        {{"LPT1, OFF", "COM1, 115200, DTR, OFF"}, 6, "LPT1", duplicate},
        // The limit is checked before the duplicate, the USB conflict before the limit.
        {{"USB, NATIVE, OFF"}, 1, "USB Native", limit},
        {{"COM1, 115200, DTR, OFF", "USB, NATIVE, OFF"}, 2, "USB Printer Class", nativeFirst},
    };
    for (const Case& c : cases) {
        start(c.lines, c.maxPorts);
        editor.ClearStatus();
        const Lines keysBefore = keys();
        confirmSerial("9600", "DTR");

        editor.AddDeviceItem(c.item);

        EXPECT_EQ(editor.statusLines(), c.status) << c.item;
        EXPECT_EQ(editor.entries(), c.lines) << c.item;
        EXPECT_EQ(keys(), keysBefore) << c.item;
    }
}

TEST_F(PortSetupTest, AnExistingSerialPortChangesItsSettingsEvenAtTheLimit) {
    start({"COM1, 115200, DTR, ON"}, 1);
    confirmSerial("9600", "XON");

    editor.AddDeviceItem("COM1");

    EXPECT_EQ(editor.entries(), Lines{"COM1, 9600, XON, ON"});
    EXPECT_TRUE(editor.statusLines().empty());
    EXPECT_EQ(dialogs.shown, Lines{"serial 115200/DTR"});
    ScriptedPort& port = portAt(1);
    EXPECT_EQ(port.settings.BaudRate(), 9600);
    EXPECT_TRUE(port.settings.fOutX());
    EXPECT_EQ(port.settings.fDtrControl(), 0);
    EXPECT_EQ(port.calls.back(), "ConfigureComm");

    // Double-clicking the entry asks again with what it now shows.
    confirmSerial("38400", "DTR");
    editor.EditSelected();
    EXPECT_EQ(dialogs.shown.back(), "serial 9600/XON");
    EXPECT_EQ(editor.entries(), Lines{"COM1, 38400, DTR, ON"});
    EXPECT_EQ(port.settings.BaudRate(), 38400);
    EXPECT_EQ(PortCollection.item(1).get(), &port);
}

TEST_F(PortSetupTest, TheTcpClientIsOneDeviceWhateverItsAddress) {
    start({"COM1, 115200, DTR, OFF", "TCP, 192.168.0.20, 9001, OFF"}, 2);
    editor.Pick(1);

    // An edit writes the port without a blank; an address that begins differently is still
    // the same device.
    confirmTcp("localhost", "9200");
    editor.EditSelected();
    EXPECT_EQ(editor.entries()[1], "TCP, localhost,9200, OFF");
    EXPECT_EQ(TcpAddr, "localhost");
    EXPECT_EQ(TcpPort, "9200");

    // Adding Ethernet again at the limit changes the address as well.
    confirmTcp("172.16.0.1", "9001");
    editor.Pick(0);
    editor.AddDeviceItem("Ethernet");
    EXPECT_EQ(editor.entries(), (Lines{"COM1, 115200, DTR, OFF", "TCP, 172.16.0.1, 9001, OFF"}));
    EXPECT_EQ(editor.selected(), 1);
    EXPECT_TRUE(editor.statusLines().empty());
    EXPECT_EQ(keys(), (Lines{"COM1", "TCP", "", "", "", ""}));
}

TEST_F(PortSetupTest, AnOpenTcpClientKeepsItsAddressAndPort) {
    start({"TCP, 127.0.0.1, 9001, ON"});
    confirmTcp("127.0.0.2", "9100");

    editor.EditSelected();

    EXPECT_EQ(editor.entries(), Lines{"TCP, 127.0.0.1, 9001, ON"});
    EXPECT_EQ(editor.statusLines(), Lines{"Can't change IP address on open TCP Port"});
    EXPECT_EQ(TcpAddr, "127.0.0.1");
    EXPECT_EQ(TcpPort, "9001");
}

TEST_F(PortSetupTest, ADeviceAddedInTheMiddleRebuildsTheObjectsAfterIt) {
    start({"COM1, 115200, DTR, ON", "LPT1, ON", "USB, NATIVE, OFF"});
    const auto first = PortCollection.item(1);
    const auto oldLpt = made[1];
    const auto oldUsb = made[2];
    const size_t madeBefore = made.size();

    // Refused: the search stops at the entry that stands for the device, which is selected.
    editor.AddDeviceItem("USB Native");
    EXPECT_EQ(editor.selected(), 2);
    editor.Pick(0);
    confirmSerial("19200", "DTR");
    editor.AddDeviceItem("COM2");

    EXPECT_EQ(editor.entries(), (Lines{"COM1, 115200, DTR, ON", "COM2, 19200, DTR, OFF", "LPT1, ON",
                                       "USB, NATIVE, OFF"}));
    EXPECT_EQ(editor.selected(), 1);
    EXPECT_EQ(keys(), (Lines{"COM1", "COM2", "LPT1", "USB, N", "", ""}));
    EXPECT_EQ(PortCollection.item(1), first);
    // The old objects of entries 2 and 3 were closed (the ON one) and let go; new ones were
    // made and the ON entry opened again.
    EXPECT_EQ(oldLpt->calls.back(), "CloseComm");
    EXPECT_NE(PortCollection.item(3), oldLpt);
    EXPECT_NE(PortCollection.item(4), oldUsb);
    ASSERT_EQ(made.size(), madeBefore + 3);
    EXPECT_EQ(portAt(3).calls.back(), "OpenComm LPT1");
    EXPECT_TRUE(portAt(3).open);
    EXPECT_FALSE(portAt(4).open);
    EXPECT_EQ(editor.statusLines(), Lines{"Port or device already defined."});
}

TEST_F(PortSetupTest, RemovingAnEntryMovesTheObjectsAfterIt) {
    start({"COM1, 115200, DTR, ON", "LPT1, OFF", "USB, NATIVE, ON"});
    const auto lastObject = PortCollection.item(3);

    // The last entry: its object goes, nothing else is touched.
    editor.Pick(2);
    const size_t madeBefore = made.size();
    editor.RemoveConfiguration();
    EXPECT_EQ(editor.entries(), (Lines{"COM1, 115200, DTR, ON", "LPT1, OFF"}));
    EXPECT_EQ(editor.selected(), 1);
    EXPECT_EQ(keys(), (Lines{"COM1", "LPT1", "", "", "", ""}));
    EXPECT_EQ(made.size(), madeBefore);
    EXPECT_EQ(static_cast<ScriptedPort&>(*lastObject).calls.back(), "CloseComm");

    // The first entry: the one after it moves up, with a new object at its new place.
    editor.Pick(0);
    editor.RemoveConfiguration();
    EXPECT_EQ(editor.entries(), Lines{"LPT1, OFF"});
    EXPECT_EQ(editor.selected(), 0);
    EXPECT_EQ(keys(), (Lines{"LPT1", "", "", "", "", ""}));
    EXPECT_EQ(made.size(), madeBefore + 1);

    editor.RemoveConfiguration();
    EXPECT_TRUE(editor.entries().empty());
    EXPECT_EQ(editor.selected(), -1);
    EXPECT_EQ(PortCollection.count(), 0);
    editor.RemoveConfiguration();
    EXPECT_TRUE(editor.statusLines().empty());

    // An empty list leaves an empty table behind.
    EXPECT_TRUE(editor.WriteBack());
    EXPECT_EQ(NumPorts, 0);
    EXPECT_EQ(PortCfg.size(), 0);
}

TEST_F(PortSetupTest, APortThatFailsToOpenAgainIsShownOffAndTheRestGoOn) {
    start({"LPT1, OFF", "COM1, 115200, DTR, ON", "LPT2, ON"});
    prepare = [](PortKind kind, ScriptedPort& port) {
        if (kind == PortKind::Com) {
            port.openSucceeds = false;
            port.failureText = "Open Port Error: 2";
        }
    };
    editor.Pick(0);

    editor.RemoveConfiguration();

    EXPECT_EQ(editor.entries(), (Lines{"COM1, 115200, DTR, OFF", "LPT2, ON"}));
    EXPECT_EQ(editor.statusLines(), (Lines{"Port: 1.  Open Port Error: 2",
                                           "Open Port failed during add devices"}));
    EXPECT_EQ(keys(), (Lines{"COM1", "LPT2", "", "", "", ""}));
    EXPECT_TRUE(portAt(2).open);
    EXPECT_EQ(editor.selected(), 0);
}

TEST_F(PortSetupTest, APortThatWillNotCloseStopsTheChangeAndTheOthersComeBack) {
    start({"COM1, 115200, DTR, ON", "LPT1, ON", "USB, PRINTER CLASS, ON"});
    static_cast<ScriptedPort&>(*PortCollection.item(3)).readStopped = false;
    const size_t madeBefore = made.size();
    editor.Pick(0);
    confirmSerial("9600", "DTR");

    editor.AddDeviceItem("COM2");

    EXPECT_EQ(editor.entries(), (Lines{"COM1, 115200, DTR, ON", "LPT1, ON", "USB, PRINTER CLASS, ON"}));
    // The reason is 43 characters long: it takes two status lines.
    EXPECT_EQ(editor.statusLines(), (Lines{"Unable to close port because Read is activ", "e",
                                           "Close Port failed during remove devices"}));
    EXPECT_EQ(keys(), (Lines{"COM1", "LPT1", "USB, P", "", "", ""}));
    // The parallel port was taken down before the USB port refused; it is back, open.
    ASSERT_EQ(made.size(), madeBefore + 1);
    EXPECT_TRUE(portAt(2).open);
    EXPECT_TRUE(portAt(3).open);
}

TEST_F(PortSetupTest, ALineWithoutAnObjectCanStillBeRemoved) {
    // A server line whose text the start-up reader took as written: no kind, so no object.
    start({"COM1, 115200, DTR, OFF", "PRN1, ON", "LPT1, OFF"});
    EXPECT_EQ(PortCfg(2), "PRN1, OFF");
    editor.Pick(1);

    editor.RemoveConfiguration();

    EXPECT_EQ(editor.entries(), (Lines{"COM1, 115200, DTR, OFF", "LPT1, OFF"}));
    EXPECT_EQ(keys(), (Lines{"COM1", "LPT1", "", "", "", ""}));
    EXPECT_TRUE(editor.statusLines().empty());
}

TEST_F(PortSetupTest, OnAndOffOpenAndCloseTheSelectedPort) {
    start({"COM1, 115200, DTR, OFF", "LPT1, ON"});

    editor.SwitchOn();
    EXPECT_EQ(editor.entries()[0], "COM1, 115200, DTR, ON");
    EXPECT_TRUE(portAt(1).open);
    editor.SwitchOn(); // already on: nothing
    EXPECT_EQ(portAt(1).calls, (Lines{"OpenComm COM1", "ConfigureComm"}));

    editor.SwitchOff();
    EXPECT_EQ(editor.entries()[0], "COM1, 115200, DTR, OFF");
    EXPECT_FALSE(portAt(1).open);
    EXPECT_EQ(editor.selected(), 0);
    // The port table follows the list only when it is written back.
    EXPECT_EQ(PortCfg(1), "COM1, 115200, DTR, OFF");
    EXPECT_TRUE(editor.statusLines().empty());

    // Failures keep the entry as it was and say why.
    portAt(1).openSucceeds = false;
    editor.SwitchOn();
    EXPECT_EQ(editor.entries()[0], "COM1, 115200, DTR, OFF");
    portAt(2).closeSucceeds = false;
    portAt(2).failureText = "Close Port Error: 5";
    editor.Pick(1);
    editor.SwitchOff();
    EXPECT_EQ(editor.entries()[1], "LPT1, ON");
    EXPECT_EQ(editor.statusLines(), (Lines{"Port: 1.  Open failed: 2", "Close Port Error: 5"}));
}

TEST_F(PortSetupTest, RememberSavesTheListAndItReadsBackTheSame) {
    start({"COM2, 9600, XON, ON", "SERVER, 127.0.0.2, 9000, OFF"});
    confirmTcp("127.0.0.1", "9100");
    editor.AddDeviceItem("Ethernet");

    editor.Remember();

    EXPECT_EQ(editor.statusLines(), Lines{"Configuration update complete"});
    EXPECT_EQ(NumPorts, 3);
    EXPECT_EQ(PortCfg.lines(), editor.entries());
    const std::string path = folder.file("Startup.ini");
    // Added after the selected first entry.
    const Lines saved = {"COM2, 9600, XON, ON", "TCP, 127.0.0.1, 9100, OFF",
                         "SERVER, 127.0.0.2, 9000, OFF"};
    EXPECT_EQ(editor.entries(), saved);
    EXPECT_EQ(testsupport::TempFolder::read(path),
              "[Communication]\r\nCOM2=9600, XON, ON\r\nTCP=127.0.0.1, 9100, OFF\r\n"
              "SECONDARY=SERVER, 127.0.0.2, 9000, OFF\r\n");
    PortCfg.assign({});
    ASSERT_TRUE(StartupCom());
    EXPECT_EQ(PortCfg.lines(), saved);

    // A line the file cannot hold: the save says so and leaves the file as it was.
    start({"COM1, 115200, DTR, OFF", "NOCOMMA"});
    editor.Remember();
    EXPECT_EQ(editor.statusLines().back(), "Internal Err.  Missing parameter");
    EXPECT_EQ(testsupport::TempFolder::read(path).find("COM1"), std::string::npos);
}

TEST_F(PortSetupTest, StatusTextsAreShownInLinesOf42) {
    start({});
    const std::string hundred(100, 'x');
    editor.ShowStatus(hundred);
    editor.ShowStatus("");
    editor.ShowStatus(std::string(84, 'y'));
    EXPECT_EQ(editor.statusLines(),
              (Lines{std::string(42, 'x'), std::string(42, 'x'), std::string(16, 'x'), "  ",
                     std::string(42, 'y'), std::string(42, 'y')}));
    editor.ClearStatus();
    EXPECT_TRUE(editor.statusLines().empty());
}

TEST_F(PortSetupTest, NothingElseRunsWhileAPortOpens) {
    start({"COM1, 115200, DTR, OFF", "TCP, 127.0.0.1, 9100, OFF"});
    TcpAddr = "127.0.0.1";
    TcpPort = "9100";
    editor.Pick(1);
    // The TCP open waits a second serving the window system: a click meanwhile is refused.
    bool picked = true;
    bool wroteBack = true;
    platform::dispatcher().post([&] {
        picked = editor.Pick(0);
        editor.RemoveConfiguration();
        editor.SwitchOff();
        wroteBack = editor.WriteBack();
    });

    editor.SwitchOn();

    EXPECT_FALSE(picked);
    EXPECT_FALSE(wroteBack);
    EXPECT_TRUE(editor.Pick(0));
    EXPECT_EQ(editor.entries(), (Lines{"COM1, 115200, DTR, OFF", "TCP, 127.0.0.1, 9100, ON"}));
    EXPECT_EQ(portAt(2).calls, Lines{"OpenComm 127.0.0.1, 9100"});
    EXPECT_EQ(NumPorts, 2);
    EXPECT_EQ(PortCfg(2), "TCP, 127.0.0.1, 9100, OFF");
}
