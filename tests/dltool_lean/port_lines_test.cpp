/*
 * Feeds port lines ("[POR]") and baud lines ("[DL_]") through the lean fixture's script runner. It
 * then checks the shared globals PortSetting, PortOn, BaudRate and FlowControl, and the calls
 * recorded by the fake setup window and leanSetup. Port lines are checked for case-insensitive
 * parsing, for one message per bad field, and for ports that are dropped without a word. Baud
 * lines are checked for the index the setup window is switched on at. A last case loads a
 * configuration file and shows that a serial line keeps the tool on USB.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dltool/config_files.h"
#include "tests/dltool_lean/lean_fixture.h"

namespace {

// An empty subclass that gives these cases their own suite name on the shared lean fixture.
class PortLines : public leantest::LeanTest {};

TEST_F(PortLines, APortLineSetsTheSerialConnectionOfTheSetupWindow) {
    struct Case {
        const char* line;
        const char* portSetting;
        bool portOn;
        const char* baud;
        const char* flow;
        // The status lines the case expects; empty means the line showed nothing.
        std::vector<std::string> shown;
    };
    // The third case has three bad fields, and each shows its own message. PortSetting still takes
    // COM3, PortOn ends false, and baud and flow stay at 115200 and DTR. Even so, the window is
    // switched off once, configured once and switched on once.
    const std::vector<Case> cases = {
        {"[POR] com2 on 57600 xon/xoff", "COM2", true, "57600", "XON/XOFF", {}},
        {"[POR] COM8 ON 9600 DTR", "COM8", true, "9600", "DTR", {}},
        {"[POR] COM3 MAYBE 14400 RTS",
         "COM3",
         false,
         "115200",
         "DTR",
         {"Unknown Comm Cfgr state. S/B On or Off.", "Invalid Baud Rate",
          "Configuration error.  Invalid flow control. "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The fakes count calls across runs, so they are cleared for each case; otherwise
        // switchedOff would read 2 and then 3.
        setupWindow = {};
        leanSetup = {};
        mainWindow.status.items.clear();

        // The HEX line after the port line, together with Abort staying false, shows the run
        // carries on past the port line.
        runScript({c.line, "[HEX] 1B 40"});
        EXPECT_FALSE(Abort);
        EXPECT_EQ(statusLines(), c.shown);
        EXPECT_EQ(PortSetting, c.portSetting);
        EXPECT_EQ(PortOn, c.portOn);
        EXPECT_EQ(BaudRate, c.baud);
        EXPECT_EQ(FlowControl, c.flow);
        EXPECT_EQ(setupWindow.switchedOff, 1);
        EXPECT_EQ(leanSetup.configured, 1);
        // A port line switches the window on with the pair {false, 0}; a baud line passes true and
        // the baud index instead.
        EXPECT_EQ(setupWindow.switchedOn, (std::vector<std::pair<bool, int>>{{false, 0}}));
    }
}

TEST_F(PortLines, OffSwitchesTheConnectionOffAndOtherPortsAreIgnored) {
    // BaudRate is set to 38400 beforehand and is still 38400 afterwards, so the 9600 on an OFF
    // line is not applied; OFF also configures nothing and never switches on.
    BaudRate = "38400";
    runScript({"[POR] COM2 OFF 9600 DTR"});
    EXPECT_EQ(PortSetting, "COM2");
    EXPECT_FALSE(PortOn);
    EXPECT_EQ(BaudRate, "38400");
    EXPECT_EQ(setupWindow.switchedOff, 1);
    EXPECT_EQ(leanSetup.configured, 0);
    EXPECT_TRUE(setupWindow.switchedOn.empty());

    // COM9, LPT1 and a bare COM leave PortSetting at COM2, add no switch-off and show no message.
    for (const char* line : {"[POR] COM9 ON 9600 DTR", "[POR] LPT1 ON 9600 DTR", "[POR] COM ON"}) {
        SCOPED_TRACE(line);
        runScript({line});
        EXPECT_EQ(PortSetting, "COM2");
        EXPECT_EQ(setupWindow.switchedOff, 1);
        EXPECT_TRUE(statusLines().empty());
    }
}

// The run that holds a port line is still running afterwards: a second send stays refused.
TEST_F(PortLines, TheRunStaysBusyAfterAPortLine) {
    for (const char* line : {"COM2 ON 9600 DTR", "COM2 OFF", "COM2 MAYBE"}) {
        SCOPED_TRACE(line);
        PortBusy = true;
        // PortConfigLine is called directly, with PortBusy set by hand, to show that a valid line,
        // an OFF line and an invalid line all leave the flag set.
        toolProcedures().PortConfigLine(line);
        EXPECT_TRUE(PortBusy);
    }
}

TEST_F(PortLines, ABaudLineSwitchesTheSetupWindowToThatRate) {
    struct Case {
        const char* line;
        const char* configured;
        int index;
    };
    // 9600 maps to index 4. RESTORE, in either letter case, uses the index of the configured
    // BaudRate: 57600 gives 1 and 115200 gives 0.
    const std::vector<Case> cases = {
        {"[DL_] 9600", "115200", 4},
        {"[DL_] restore", "57600", 1},
        {"[DL_] RESTORE", "115200", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        setupWindow = {};
        BaudRate = c.configured;
        runScript({c.line});
        EXPECT_FALSE(Abort);
        EXPECT_EQ(setupWindow.switchedOff, 1);
        EXPECT_EQ(setupWindow.switchedOn, (std::vector<std::pair<bool, int>>{{true, c.index}}));
    }
    // None of the baud lines writes anything to the printer.
    EXPECT_TRUE(usb.writes().empty());
}

TEST_F(PortLines, AnUnknownBaudRateStopsTheRunAndAnAbortedRunChangesNothing) {
    // 14400 is refused, and the HEX line after it never reaches USB, so the run stopped at the
    // baud line.
    runScript({"[DL_] 14400", "[HEX] 1B 40"});
    EXPECT_TRUE(shown("Invalid baud rate specified"));
    EXPECT_TRUE(usb.writes().empty());
    EXPECT_TRUE(setupWindow.switchedOn.empty());

    // With Abort already set, BaudLine leaves the window untouched and does not even switch it
    // off.
    Abort = true;
    toolProcedures().BaudLine("RESTORE");
    EXPECT_TRUE(setupWindow.switchedOn.empty());
    EXPECT_EQ(setupWindow.switchedOff, 0);
}

// A serial line of a configuration file feeds the setup window, and the tool stays on USB.
TEST_F(PortLines, ASerialConfigurationLineLeavesTheToolOnUsb) {
    EXPECT_EQ(PortSetting, "USB");
    EXPECT_EQ(ConnectionMode, "USB");

    for (const char* mode : {"DIRECT", "OPOS"}) {
        SCOPED_TRACE(mode);
        leanSetup = {};
        setupWindow = {};
        // The fifth field is DIRECT or OPOS. In both cases the OPOS box is set once and the USB
        // box is set once to 1, so the mode field never takes the tool off USB, while BaudRate
        // still takes 57600.
        home.write("cfg.txt", std::string("[STARTUP]\r\nCOM2, ON, 57600, XON/XOFF, ") + mode + "\r\n");
        ProcessConfigFile(home.file("cfg.txt"));
        EXPECT_EQ(PortSetting, "USB");
        EXPECT_EQ(ConnectionMode, "USB");
        EXPECT_EQ(BaudRate, "57600");
        EXPECT_EQ(setupWindow.chkOPOS.size(), 1u);
        EXPECT_EQ(leanSetup.chkUSB, std::vector<int>{1});
    }
}

} // namespace
