/*
 * Tests switching a port line on and off, clearing a port, the ready check and the TCP update, all
 * through the PortManagerTest fixture. Each test fills the port table with setTable and calls the
 * function under test with a 1-based port number. It then reads the outcome back from PortCfg,
 * PortErrText, the fixture's redraw counter and console, and the call log of the scripted device
 * the fixture made. Port numbers outside the table are expected to set an error text naming the
 * function.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "portmgr/dialog_values.h"
#include "portmgr/port_manager.h"
#include "portmgr/port_switching.h"
#include "tests/portmgr/port_manager_fixture.h"

TEST_F(PortManagerTest, SwitchingFlipsOnlyTheTailAndRedrawsThePortList) {
    struct Case {
        std::string line;
        std::string afterOff, afterOn;
    };
    // The tail is matched without regard to case and written in capitals only when the state
    // really changes, so "LPT1, on" becomes "LPT1, OFF" while OffToOn leaves "LPT1, on" as typed.
    // A line with no comma, such as "N", is left alone.
    const Case cases[] = {
        {"COM1, 115200, DTR, ON", "COM1, 115200, DTR, OFF", "COM1, 115200, DTR, ON"},
        {"USB, NATIVE, off", "USB, NATIVE, off", "USB, NATIVE, ON"},
        {"LPT1, on", "LPT1, OFF", "LPT1, on"},
        {"N", "N", "N"},
    };
    for (const auto& c : cases) {
        setTable({c.line});
        const int before = windows.redraws;
        OnToOff(1);
        EXPECT_EQ(PortCfg(1), c.afterOff);
        // The table is refilled so OffToOn starts from the original line, not from what OnToOff
        // left.
        setTable({c.line});
        OffToOn(1);
        EXPECT_EQ(PortCfg(1), c.afterOn);
        // Each call redraws once even when the line does not change, so the two calls add exactly
        // two redraws.
        EXPECT_EQ(windows.redraws, before + 2) << c.line;
    }

    OnToOff(3);
    // The port number follows "Port" with a blank when it is not negative and with its minus sign
    // otherwise, giving "Port 3" and "Port-1".
    EXPECT_EQ(PortErrText, "Port 3 modComm OnToOff Error 9 Subscript out of range");
    OffToOn(-1);
    EXPECT_EQ(PortErrText, "Port-1 modComm OffToOn Error 9 Subscript out of range");
}

TEST_F(PortManagerTest, ClearingAPortShowsItOffForFourSecondsThenOnAgain) {
    setTable({"TCP, 127.0.0.1, 9001, ON"});
    TcpAddr = "127.0.0.1";
    TcpPort = "9001";
    ASSERT_TRUE(ConfigureDevices());
    // Only the calls made by ClearPortOK are compared below, so the open done by ConfigureDevices
    // is dropped from the log.
    made.at(0)->calls.clear();
    std::vector<std::pair<std::string, int64_t>> shown;
    // Each redraw records the shown line and the fixture clock, so the test checks both what was
    // shown and how long OFF lasted.
    windows.onRedraw = [&] { shown.emplace_back(PortCfg(1), time.clock.nowMs()); };

    EXPECT_TRUE(ClearPortOK(1));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, "TCP, 127.0.0.1, 9001, OFF");
    EXPECT_EQ(shown[1].first, "TCP, 127.0.0.1, 9001, ON");
    EXPECT_GE(shown[1].second - shown[0].second, 4000);
    // The reader is stopped with code 4 before the close, and the reopen names TcpAddr and TcpPort
    // joined by a comma and a blank.
    EXPECT_EQ(made.at(0)->calls,
              (std::vector<std::string>{"ReadShutdown 4", "CloseComm", "OpenComm 127.0.0.1, 9001"}));
    EXPECT_TRUE(made.at(0)->open);
}

TEST_F(PortManagerTest, AClearThatCannotReopenLeavesThePortOff) {
    setTable({"USB, PRINTER CLASS, ON"});
    ASSERT_TRUE(ConfigureDevices());
    // Reopening fails with "Gone" as the device's error, so ClearPortOK returns false and the line
    // stays OFF.
    made.at(0)->openSucceeds = false;
    made.at(0)->failureText = "Gone";

    EXPECT_FALSE(ClearPortOK(1));
    EXPECT_EQ(PortCfg(1), "USB, PRINTER CLASS, OFF");
    EXPECT_TRUE(console.contains("Port: 1.  USB, P Open error: \r\nGone"));

    // A reader that is still running keeps the port open and on.
    setTable({"USB, PRINTER CLASS, ON"});
    // The table is refilled because the failed clear above left the line OFF; a reader that has
    // not stopped makes ClearPortOK refuse before closing.
    made.at(0)->readStopped = false;
    EXPECT_FALSE(ClearPortOK(1));
    EXPECT_EQ(PortCfg(1), "USB, PRINTER CLASS, ON");
    EXPECT_TRUE(console.contains("Unable to close port because Read is active"));

    // Only one line is in the table, so port 2 is out of range, and this message names no port.
    EXPECT_FALSE(ClearPortOK(2));
    EXPECT_EQ(PortErrText, "modComm ClearPortOK Error 9 Subscript out of range");
}

TEST_F(PortManagerTest, APortIsReadyWhenOnAndIdle) {
    setTable({"COM1, 9600, DTR, ON", "LPT1, off", "TCP, 127.0.0.1, 9001, ON"});
    // Port 3 is on but busy running a script.
    portWork(3).ScriptActive = true;
    struct Case {
        int port;
        bool ready;
        std::string error;
    };
    // Port 0 and negative numbers report no active ports instead of a range error, while 7 is past
    // the three lines; the port number follows two blanks.
    const Case cases[] = {
        {1, true, ""},
        {0, false, "No Active Ports"},
        {-3, false, "No Active Ports"},
        {2, false, "Port  2 is Off"},
        {3, false, "Port  3 is active"},
        {7, false, "modComm, PortReady 9 Subscript out of range"},
    };
    for (const auto& c : cases) {
        // Cleared each time because a ready port sets no text, and an earlier message would
        // otherwise remain.
        PortErrText.clear();
        EXPECT_EQ(PortReady(c.port), c.ready) << c.port;
        EXPECT_EQ(PortErrText, c.error) << c.port;
    }

    // Resetting port 3's work entry clears ScriptActive, which the last check depends on.
    portWork(3) = PortWorkEntry{};
    // Each of the file, flash and boot download flags alone makes port 1 busy; each is set and
    // cleared in turn through a member pointer.
    for (bool PortWorkEntry::*flag : {&PortWorkEntry::FileDlActive, &PortWorkEntry::FlashDlActive,
                                      &PortWorkEntry::BootDlActive}) {
        portWork(1).*flag = true;
        EXPECT_FALSE(PortReady(1));
        EXPECT_EQ(PortErrText, "Port  1 is active");
        portWork(1).*flag = false;
    }
    // An image download, unlike the other downloads, does not stop the port from being ready.
    portWork(1).ImageDlActive = true;
    EXPECT_TRUE(PortReady(1));
    portWork(1).ImageDlActive = false;
    EXPECT_TRUE(PortReady(3));
}

TEST_F(PortManagerTest, AnOpenTcpClientKeepsItsAddressAndPort) {
    TcpAddr = "127.0.0.77";
    TcpPort = "9100";
    DlgIpAddr = "127.0.0.77";
    DlgIpPort = "9100";
    // With the OFF state the update succeeds and the stored address and port stay as set above
    // rather than taking the line's.
    EXPECT_TRUE(UpdateTcp("TCP, 127.0.0.1, 9001, OFF", "OFF", 1));
    EXPECT_EQ(TcpAddr, "127.0.0.77");
    EXPECT_EQ(TcpPort, "9100");

    // The line an edit leaves has no blank before its port.
    EXPECT_FALSE(UpdateTcp("TCP, 127.0.0.1,9001, ON", "ON", 1));
    // Refusing the change writes the line's address and port into both the stored values and the
    // dialog values.
    EXPECT_EQ(TcpAddr, "127.0.0.1");
    EXPECT_EQ(TcpPort, "9001");
    EXPECT_EQ(DlgIpAddr, "127.0.0.1");
    EXPECT_EQ(DlgIpPort, "9001");
    EXPECT_EQ(PortErrText, "Can't change IP address on open TCP Port");
    resetDialogValues();
}
