/*
 * Drives the port manager with scripted ports from PortManagerTest: each port made is recorded in
 * `made`, and `prepare` can make its open, close or reader stop fail. The tests check how
 * ConfigureDevices, AddDevice, RemoveDevice, OpenPort and ClosePort keep the collection's six
 * positions in step with the table lines. They also cover how a failure switches a line OFF and
 * sets PortErrText, the name each kind opens under, the one-second pause of a TCP open and the
 * close sequence of each kind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatcher.h"
#include "portmgr/port_manager.h"
#include "tests/portmgr/port_manager_fixture.h"

namespace {
// The text AddDevice gives for a key already in the collection: error 457 with its description.
const char* const kDuplicateKey =
    "modComm Add COM Error 457 This key is already associated with an element of this collection";
}

TEST_F(PortManagerTest, APortThatFailsToOpenAtStartIsSwitchedOff) {
    setTable({"COM1, 115200, DTR, ON", "LPT1, OFF"});
    // Only the serial port fails to open; the parallel port is made normally.
    prepare = [](PortKind kind, ScriptedPort& port) {
        if (kind == PortKind::Com) {
            port.openSucceeds = false;
            port.failureText = "Open Port Error: 2";
        }
    };

    EXPECT_FALSE(ConfigureDevices());
    // The failed line has OFF in place of ON; the LPT1 line was already OFF and stays unchanged.
    EXPECT_EQ(PortCfg(1), "COM1, 115200, DTR, OFF");
    EXPECT_EQ(PortCfg(2), "LPT1, OFF");
    EXPECT_EQ(PortErrText, "Port: 1.  Open Port Error: 2");
    EXPECT_GE(windows.redraws, 1);
    // The object stays, so the line can be switched on later.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(PortCollection.item(1), made[0]);
    EXPECT_EQ(PortCollection.item("LPT1"), made[1]);
    // An OFF line is configured but never opened.
    EXPECT_EQ(made[1]->calls, std::vector<std::string>{"ConfigureComm"});
}

TEST_F(PortManagerTest, EveryLineGetsItsObjectAtItsOwnPosition) {
    // The second line repeats the first one's key: it gets no object, is reported and switched
    // off, and the third line's object still sits at position 3.
    setTable({"COM1, 9600, DTR, OFF", "com1, 9600, XON, ON", "TCP, 127.0.0.20, 9100, OFF",
              "LPT1, OFF", "USB, NATIVE, OFF", "SERVER, 127.0.0.5, 9000, OFF", "LPT2, ON"});

    // Seven lines exceed the six positions, so the seventh is switched off and its message is the
    // last one left in PortErrText.
    EXPECT_FALSE(ConfigureDevices());
    EXPECT_EQ(PortCfg(2), "com1, 9600, XON, OFF");
    EXPECT_EQ(PortCfg(7), "LPT2, OFF");
    EXPECT_EQ(PortErrText, "Port 7 not available: at most 6 ports can be used");
    ASSERT_EQ(made.size(), 6u); // one for the refused duplicate, none for line 7
    EXPECT_EQ(PortCollection.item("COM1"), made[0]);
    EXPECT_EQ(PortCollection.count(), 5);
    // The keys are short forms of the lines, as listed; position 2 holds none.
    const std::pair<int, const char*> expected[] = {{1, "COM1"}, {3, "TCP"}, {4, "LPT1"},
                                                    {5, "USB, N"}, {6, "SER"}};
    for (const auto& [position, key] : expected) {
        EXPECT_EQ(PortCollection.keyAt(position), key);
        EXPECT_EQ(PortCollection.item(position), PortCollection.item(key)) << key;
    }
    EXPECT_EQ(PortCollection.keyAt(2), "");

    // Adding the duplicate directly gives the collection's own duplicate-key message.
    EXPECT_FALSE(AddDevice("COM1, 9600, DTR, OFF", 2));
    EXPECT_EQ(PortErrText, kDuplicateKey);
}

TEST_F(PortManagerTest, ARemovedLineCanBeAddedAgainInItsPlace) {
    setTable({"COM1, 9600, DTR, OFF", "USB, PRINTER CLASS, OFF", "TCP, 127.0.0.1, 9001, OFF"});
    ASSERT_TRUE(ConfigureDevices());
    ASSERT_TRUE(RemoveDevice("TCP, 127.0.0.1, 9001, OFF", 3));
    ASSERT_TRUE(RemoveDevice("USB, PRINTER CLASS, OFF", 2));
    // Adding again at the freed positions, even in lower case, gives objects under the same keys
    // as before.
    ASSERT_TRUE(AddDevice("LPT1, OFF", 2));
    ASSERT_TRUE(AddDevice("usb, printer class, off", 3));
    EXPECT_EQ(PortCollection.item(2), PortCollection.item("LPT1"));
    EXPECT_EQ(PortCollection.item(3), PortCollection.item("USB, P"));

    // A second removal finds no object and reports error 5.
    EXPECT_FALSE(RemoveDevice("TCP, 127.0.0.1, 9001, OFF", 3));
    EXPECT_EQ(PortErrText, "modComm Remove TCP Error 5 Invalid procedure call or argument");
}

TEST_F(PortManagerTest, EachKindOpensUnderItsOwnName) {
    struct Case {
        std::string line;
        std::string openedAs;
    };
    const Case cases[] = {
        {"USB, Native, ON", "USB, N"},
        {"usb, printer class, on", "USB, P"},
        {"TCP, 127.0.0.99, 1234, OFF", "127.0.0.20, 9100"}, // the client opens on TcpAddr/TcpPort
        {"SERVER, 127.0.0.5, 9000, ON", "SERVER, 127.0.0.5, 9000"},
        {"SERVER, 127.0.0.5, 9000, OFF", "SERVER, 127.0.0.5, 9000"},
        {"server, 127.0.0.5, 9000, off", "server, 127.0.0.5, 9000"},
    };
    // The TCP client opens on these values, not on the address in its line.
    TcpAddr = "127.0.0.20";
    TcpPort = "9100";
    for (const auto& c : cases) {
        // Cleared for each case, so that case's port is made[0] at position 2.
        PortCollection.clear();
        made.clear();
        ASSERT_TRUE(AddDevice(c.line, 2)) << PortErrText;
        EXPECT_TRUE(OpenPort(c.line, 2)) << c.line;
        EXPECT_EQ(made.at(0)->calls.back(), "OpenComm " + c.openedAs) << c.line;
    }
}

TEST_F(PortManagerTest, AFailedOpenNamesThePortAndTheReason) {
    prepare = [](PortKind, ScriptedPort& port) {
        port.openSucceeds = false;
        port.failureText = "No device";
    };
    struct Case {
        std::string line;
        std::string error;
    };
    // Only the USB kind puts its own heading before the reason; an unknown kind fails without any
    // port being involved.
    const Case cases[] = {
        {"USB, PRINTER CLASS, ON", "Port: 2.  USB, P Open error: \r\nNo device"},
        {"TCP, 127.0.0.1, 9001, ON", "Port: 2.  No device"},
        {"SERVER, 127.0.0.5, 9000, ON", "Port: 2.  No device"},
        {"PRN1, ON", "Unknown Device Type"},
    };
    for (const auto& c : cases) {
        PortCollection.clear();
        AddDevice(c.line, 2);
        EXPECT_FALSE(OpenPort(c.line, 2)) << c.line;
        EXPECT_EQ(PortErrText, c.error);
    }

    // Port numbers outside the six positions give the same text to an add and to an open of
    // any kind, never a stray access.
    for (int port : {0, 7, -1}) {
        // The expected text is built with displayNumber for each port number tried.
        const std::string notAvailable = "Port" + displayNumber(port) + " not available: at most 6 ports can be used";
        for (const char* line : {"USB, PRINTER CLASS, ON", "COM1, ON", "TCP, 127.0.0.1, 9001, ON"}) {
            EXPECT_FALSE(OpenPort(line, port));
            EXPECT_EQ(PortErrText, notAvailable) << line;
        }
        EXPECT_FALSE(AddDevice("LPT3, OFF", port));
        EXPECT_EQ(PortErrText, notAvailable);
    }
}

TEST_F(PortManagerTest, TheTcpOpenPausesASecondWhileServingTheWindowSystem) {
    setTable({"TCP, 127.0.0.1, 9001, OFF"});
    ASSERT_TRUE(ConfigureDevices());
    bool served = false;
    // Posted before the open, so it can only run if the open serves the dispatcher during its
    // wait.
    platform::dispatcher().post([&] { served = true; });
    const int64_t start = time.clock.nowMs();

    EXPECT_TRUE(OpenPort(PortCfg(1), 1));
    EXPECT_TRUE(served);
    // Measured on the fixture's clock.
    EXPECT_GE(time.clock.nowMs() - start, 1000);

    // A port removed during the pause is looked up afresh afterwards and reported as missing.
    platform::dispatcher().post([] { RemoveTcp("TCP", 1); });
    // OpenTcp is called directly with the key, and the posted removal runs during its pause.
    EXPECT_FALSE(OpenTcp("TCP", 1));
    EXPECT_EQ(PortErrText, "modComm Open TCP Error 5 Invalid procedure call or argument");
}

TEST_F(PortManagerTest, EachKindClosesWithItsOwnSequence) {
    struct Case {
        std::string line;
        bool readStopped;
        bool closeSucceeds;
        bool result;
        std::vector<std::string> calls;
        std::string error; // "" when PortErrText is left alone
    };
    // The COM port ignores a failed close, while LPT returns it. TCP and native USB stop the
    // reader first and check neither result, and the server only closes. Printer class USB reports
    // a failed close yet returns true, and refuses with no calls while its reader is still active.
    const Case cases[] = {
        {"COM1, 9600, DTR, ON", true, false, true, {"CloseComm"}, ""},
        {"LPT1, ON", true, true, true, {"CloseComm"}, ""},
        {"LPT1, ON", true, false, false, {"CloseComm"}, "Close failed"},
        {"TCP, 127.0.0.1, 9001, ON", false, false, true, {"ReadShutdown 4", "CloseComm"}, ""},
        {"SERVER, 127.0.0.5, 9000, ON", false, true, true, {"CloseComm"}, ""},
        {"USB, NATIVE, ON", false, true, true, {"ReadShutdown 4", "CloseComm"}, ""},
        {"USB, PRINTER CLASS, ON", true, false, true, {"ReadShutdown 4", "CloseComm"}, "Close failed"},
        {"usb, printer class, on", false, true, false, {}, "Unable to close port because Read is active"},
    };
    for (const auto& c : cases) {
        PortCollection.clear();
        made.clear();
        ASSERT_TRUE(AddDevice(c.line, 1));
        ScriptedPort& port = *made.at(0);
        port.calls.clear();
        port.readStopped = c.readStopped;
        port.closeSucceeds = c.closeSucceeds;
        port.failureText = "Close failed";
        PortErrText.clear();

        EXPECT_EQ(ClosePort(c.line, 1), c.result) << c.line;
        EXPECT_EQ(port.calls, c.calls) << c.line;
        EXPECT_EQ(PortErrText, c.error) << c.line;
    }

    // An unknown kind and a COM line with no object fail with different texts.
    EXPECT_FALSE(ClosePort("PRN1, ON", 1));
    EXPECT_EQ(PortErrText, "Unknown Device Type");
    EXPECT_FALSE(ClosePort("COM5, 9600, DTR, ON", 1));
    EXPECT_EQ(PortErrText, "modComm CloseCom Error 5 Invalid procedure call or argument");
}

TEST_F(PortManagerTest, AFailedReaderStopIsReportedAndThePortStillCloses) {
    ASSERT_TRUE(AddDevice("TCP, 127.0.0.1, 9001, ON", 1));
    // The failed reader stop sets PortErrText, but the close still runs and the result is true.
    made.at(0)->shutdownSucceeds = false;
    made.at(0)->failureText = "Reader did not stop";
    EXPECT_TRUE(ClosePort("TCP, 127.0.0.1, 9001, ON", 1));
    EXPECT_EQ(PortErrText, "Reader did not stop");
    EXPECT_EQ(made.at(0)->calls.back(), "CloseComm");
}

TEST_F(PortManagerTest, ATrappedErrorEndsTheStartAndIsReported) {
    // NumPorts claims two lines while the table holds one. Reading the second throws out_of_range,
    // reported as error 9 after the first line's object was already added.
    PortCfg.assign({"LPT1, OFF"});
    NumPorts = 2; // one line more than the table holds
    EXPECT_FALSE(ConfigureDevices());
    EXPECT_EQ(PortErrText, "modComm ConfigureDevices Error 9 Subscript out of range");
    EXPECT_TRUE(PortCollection.contains("LPT1"));
}
