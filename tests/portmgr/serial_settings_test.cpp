/*
 * Tests that the serial settings recorded in ComSettings, indexed by COM number minus one, reach a
 * device's settings record when a port is opened, its flow control toggled or its settings
 * updated. Each test adds a ScriptedPort through AddDevice, calls the port manager, then checks
 * the device's call log, its clsDCB values and PortErrText. XON is expected as DTR control 0 with
 * both XON/XOFF flags set, and DTR as DTR control 2 with both flags cleared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "portmgr/port_manager.h"
#include "portmgr/port_switching.h"
#include "tests/portmgr/port_manager_fixture.h"

namespace {

// The three settings-record fields a flow choice changes, compared together.
struct Flow {
    int16_t dtrControl;
    bool outX, inX;
};

Flow flowOf(ScriptedPort& port) {
    return {port.settings.fDtrControl(), port.settings.fOutX(), port.settings.fInX()};
}

} // namespace

class SerialSettingsTest : public PortManagerTest {
protected:
    // Adds the device through AddDevice, printing PortErrText if that fails, and returns the
    // fixture's scripted device for that port.
    ScriptedPort& addCom(const std::string& line, int port = 1) {
        EXPECT_TRUE(AddDevice(line, port)) << PortErrText;
        return portAt(port);
    }
};

TEST_F(SerialSettingsTest, AnOpenAppliesTheRecordedBaudAndFlow) {
    struct Case {
        std::string baud, flow;
        Flow expected;
    };
    const Case cases[] = {
        {"9600", "XON", {0, true, true}},
        {"57600", "DTR", {2, false, false}},
    };
    for (const auto& c : cases) {
        // The collection is emptied each round so addCom makes a fresh device.
        PortCollection.clear();
        ComSettings[0] = {c.baud, c.flow, "ON"};
        ScriptedPort& port = addCom("COM1, 115200, DTR, ON"); // the line text does not count
        // DTR control starts at 1, a value neither case expects, so the test sees that the open
        // overwrote it.
        port.settings.fDtrControl(1);

        EXPECT_TRUE(OpenComm("COM1", 1));
        // The settings are applied right after the open, with one ConfigureComm.
        EXPECT_EQ(port.calls, (std::vector<std::string>{"OpenComm COM1", "ConfigureComm"}));
        EXPECT_EQ(port.settings.BaudRate(), std::stoi(c.baud));
        const Flow flow = flowOf(port);
        EXPECT_EQ(flow.dtrControl, c.expected.dtrControl) << c.flow;
        EXPECT_EQ(flow.outX, c.expected.outX) << c.flow;
        EXPECT_EQ(flow.inX, c.expected.inX) << c.flow;
    }
}

TEST_F(SerialSettingsTest, AnAdaptorPortOpensWithTheShortTimeoutName) {
    // Ports named by UsbAdaptor1 and UsbAdaptor2 open under their name with an "x" added, and
    // "com4" in the line still matches "COM4".
    UsbAdaptor1 = "COM3";
    UsbAdaptor2 = "COM4";
    for (int n = 2; n <= 4; ++n)
        ComSettings[static_cast<size_t>(n - 1)] = {"9600", "DTR", "OFF"};
    setTable({"COM2, 9600, DTR, ON", "COM3, 9600, DTR, ON", "com4, 9600, DTR, ON"});
    ASSERT_TRUE(ConfigureDevices());
    EXPECT_EQ(portAt(1).calls.front(), "OpenComm COM2");
    EXPECT_EQ(portAt(2).calls.front(), "OpenComm COM3x");
    EXPECT_EQ(portAt(3).calls.front(), "OpenComm COM4x");
}

TEST_F(SerialSettingsTest, RefusedSettingsCloseTheDeviceAgain) {
    struct Case {
        ComSetting setting;
        bool hasRecord;
        std::string error;
    };
    // A baud of 12345 and an empty baud give the same error; a device without a settings record
    // gives error 91 instead.
    const Case cases[] = {
        {{"12345", "DTR", "ON"}, true, "modComm OpenComm Error -2147190504 Invalid baud rate"},
        {{"", "DTR", "ON"}, true, "modComm OpenComm Error -2147190504 Invalid baud rate"},
        {{"9600", "DTR", "ON"}, false,
         "modComm OpenComm Error 91 Object variable or With block variable not set"},
    };
    for (const auto& c : cases) {
        PortCollection.clear();
        ComSettings[0] = c.setting;
        ScriptedPort& port = addCom("COM1, 9600, DTR, ON");
        port.hasSettingsRecord = c.hasRecord;

        // Each refusal closes the device again, so CloseComm is the last call and the port is left
        // closed.
        EXPECT_FALSE(OpenComm("COM1", 1)) << c.setting.Baud;
        EXPECT_EQ(PortErrText, c.error);
        EXPECT_EQ(port.calls.back(), "CloseComm");
        EXPECT_FALSE(port.open);
    }
}

TEST_F(SerialSettingsTest, AnUnknownFlowIsReportedButThePortStaysOpen) {
    ComSettings[0] = {"19200", "RTS", "ON"};
    ScriptedPort& port = addCom("COM1, 19200, RTS, ON");
    // Starting DTR control at 1 shows that the unknown flow leaves the flow settings alone, while
    // the baud is still applied and the open still succeeds.
    port.settings.fDtrControl(1);
    EXPECT_TRUE(OpenComm("COM1", 1));
    EXPECT_EQ(PortErrText, "COM1 - Invalid flow control parameter");
    EXPECT_EQ(port.settings.BaudRate(), 19200);
    EXPECT_EQ(port.settings.fDtrControl(), 1);
    EXPECT_TRUE(port.open);
}

TEST_F(SerialSettingsTest, AParallelPortIsSetTo9600BeforeEveryOpen) {
    ASSERT_TRUE(AddDevice("LPT1, ON", 2));
    ScriptedPort& port = portAt(2);
    // Set to 115200 so the reset to 9600 by OpenPort can be seen.
    port.settings.BaudRate(115200);
    ASSERT_TRUE(OpenPort("LPT1, ON", 2));
    EXPECT_EQ(port.settings.BaudRate(), 9600);
    // Both settings writes come before the open.
    EXPECT_EQ(port.calls, (std::vector<std::string>{"ConfigureComm", "ConfigureComm", "OpenComm LPT1"}));
}

TEST_F(SerialSettingsTest, FlowToggleAppliesEachTimeAndKeepsTheLineText) {
    ComSettings[1] = {"38400", "DTR", "ON"};
    setTable({"COM2, 38400, DTR, ON"});
    // The line comes from the table so the final check can show the toggle did not rewrite it.
    ScriptedPort& port = addCom(PortCfg(1));

    const Flow expected[] = {{0, true, true}, {2, false, false}};
    // The first toggle moves from the recorded DTR to XON and the second back to DTR, with only
    // one ConfigureComm each time.
    for (const Flow& flow : expected) {
        port.calls.clear();
        EXPECT_TRUE(ToggleFlowCtrlOk(PortCfg(1), 1));
        EXPECT_EQ(port.calls, std::vector<std::string>{"ConfigureComm"});
        EXPECT_EQ(flowOf(port).dtrControl, flow.dtrControl);
        EXPECT_EQ(flowOf(port).outX, flow.outX);
    }
    // The toggle changes only the device's record: the stored flow, the line text and the baud
    // stay as they were.
    EXPECT_EQ(ComSettings[1].Flow, "DTR");
    EXPECT_EQ(PortCfg(1), "COM2, 38400, DTR, ON");
    EXPECT_EQ(port.settings.BaudRate(), 38400);
}

TEST_F(SerialSettingsTest, SettingsChangesReachTheDeviceOnlyWhenThePortIsOn) {
    ScriptedPort& port = addCom("COM1, 9600, XON, OFF");
    ComSettings[0] = {"9600", "XON", "OFF"};
    // With the port OFF the update sets baud and XON flow in the record but makes no device call.
    EXPECT_TRUE(UpdateCom("COM1, 9600, XON, OFF", "OFF", 1));
    EXPECT_EQ(port.settings.BaudRate(), 9600);
    EXPECT_TRUE(port.settings.fOutX());
    EXPECT_TRUE(port.calls.empty());

    // CTS is not a flow the code takes, so the update fails, naming the whole line, before any
    // device call.
    ComSettings[0].Flow = "CTS";
    EXPECT_FALSE(UpdateCom("COM1, 9600, CTS, ON", "ON", 1));
    EXPECT_EQ(PortErrText, "COM1, 9600, CTS, ON - Invalid flow control parameter");
    EXPECT_TRUE(port.calls.empty());

    // A line too short to name a COM port, and a TCP line given to the toggle, both give a range
    // error.
    EXPECT_FALSE(UpdateCom("CO", "ON", 1));
    EXPECT_EQ(PortErrText, "modComm UPdate Com Error 9 Subscript out of range");
    EXPECT_FALSE(ToggleFlowCtrlOk("TCP, 127.0.0.1, 9001, ON", 1));
    EXPECT_EQ(PortErrText, "modComm ToggleFlowCtrlOk Error 9 Subscript out of range");
    ComSettings[0].Flow = "DTR";
    // Port number 4, for which no device was added, gives the same error.
    EXPECT_FALSE(UpdateCom("COM1, 9600, DTR, ON", "ON", 4));
    EXPECT_EQ(PortErrText, "modComm UPdate Com Error 9 Subscript out of range");
}
