/*
 * Tests switching a printer's USB interface between native and printer-class modes, both through
 * the console's switch page and through the program-side setter. Each test first builds a one-port
 * table with usePort, which files a TimedPort under the line's device key. It then calls
 * switchPrinter, whose prompt callback records the box text and whether the engine was kept off
 * that port. Assertions read back the written bytes and their times, the page's lines, the lines
 * captured at each redraw, PortCfg(1) and the USB key saved in Startup.ini. Loops over cases clear
 * PortCollection at the end of each pass so the next usePort files a fresh port.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/usb_mode_switch.h"
#include "platform/clock.h"
#include "platform/profile_ini.h"
#include "portmgr/port_manager.h"
#include "tests/console/kw_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Each byte string is built with an explicit length so its embedded zero bytes stay part of it;
// the tests compare whole writes against these.
const std::string kNativeSwitch("\x1f\x0b\x4e\x1f\x43\x00", 6);
const std::string kClassPrefix("\x1b\x5b\x7d", 3);
const std::string kClassSwitch("\x1f\x0a\xa3\x01\x00\x00\x00\x00\xa0\xa9\x01", 11);
const std::string kReset("\x1d\xff", 2);
// The prompt texts handed to the box callback, compared whole, so every character and line break
// must match.
const std::string kNativePrompt = "To enable Native Mode, please: "
                                  "\r\n1.  Disconnect one end of the USB cable"
                                  "\r\n2.  Reconnect the cable"
                                  "\r\n3.  Press OK to remove this message.";
const std::string kClassPrompt = "To enable Printer Class Mode, please: "
                                 "\r\n1.  Disconnect one end of the USB cable"
                                 "\r\n2.  Reconnect the cable"
                                 "\r\n3.  Press OK to remove this message.";

// A fake port that notes the time of every write.
class TimedPort : public testsupport::FakePort {
public:
    // The time is taken before the hook and the base write run, so times holds one entry per call
    // in write order, even when the write itself fails.
    bool WriteComm(const std::string& bytes) override {
        times.push_back(platform::clock().nowMs());
        if (onWrite)
            onWrite(bytes);
        return FakePort::WriteComm(bytes);
    }
    std::vector<int64_t> times;
    // Runs on each written byte string before it reaches the fake; the cancel case uses it to post
    // a stop when one particular write arrives.
    std::function<void(const std::string&)> onWrite;
};

class UsbSwitchTest : public KwTest {
protected:
    // Every test starts with the USB key saved as printer class, on; savedUsbLine reads it back to
    // tell whether a switch saved anything.
    UsbSwitchTest() {
        home.write("Startup.ini", "[Communication]\r\nUSB=PRINTER CLASS, ON\r\n");
        // Each redraw stores the port 1 line at that moment, so a test can see an intermediate OFF
        // line as well as the final one.
        windows.onRedraw = [this] { redraws.push_back(PortCfg(1)); };
    }

    // Port 1 with `line`, its object filed under the line's key.
    std::shared_ptr<TimedPort> usePort(const std::string& line) {
        // Replaces the whole table with this one line and files the port under the key derived
        // from it, so lookups by line find this fake.
        PortCfg.assign({line});
        NumPorts = 1;
        auto port = std::make_shared<TimedPort>();
        PortCollection.add(deviceKey(line), port, 1);
        return port;
    }

    // A fresh page is built on each call.
    void switchPrinter(UsbMode mode, bool promptOn) {
        UsbSwitchPage page{kwConsole, pageLine(),
                           [this](const std::string& text) {
                               boxes.push_back(text);
                               // Sampled at the moment of the prompt, so it tells whether port 1
                               // was held during the prompt rather than after the switch.
                               portHeldAtPrompt = PortHeld(1) && EngineFree();
                           },
                           promptOn};
        SetPrinterUsbMode(page, mode);
    }

    std::string savedUsbLine() const {
        // Yields "-" when the key is absent.
        return platform::ProfileIni(startupIniPath()).getString("Communication", "USB", "-");
    }

    int64_t now() const { return platform::clock().nowMs(); }

    Lines redraws; // PortCfg(1) at each redraw of the port list
    bool portHeldAtPrompt = false; // the engine kept off the switched port, and only that
};

TEST_F(UsbSwitchTest, APortAlreadyOnTheChosenInterfaceGetsNothing) {
    struct Case {
        std::string line;
        UsbMode mode;
        std::string shown;
    };
    // Matching ignores case: the lower-case, off line still counts as printer class and is left as
    // written.
    const std::vector<Case> cases = {
        {"USB, NATIVE, ON", UsbMode::Native, "Native Mode USB Is Active"},
        {"usb, printer class, off", UsbMode::PrinterClass, "Printer Class USB Is Active"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto port = usePort(c.line);
        lines.clear();
        switchPrinter(c.mode, true);
        EXPECT_EQ(lines, Lines{c.shown});
        EXPECT_TRUE(port->writes.empty());
        EXPECT_EQ(PortCfg(1), c.line);
        // Even when the switch is skipped, the console's command counter ends at the off-window
        // value.
        EXPECT_EQ(kwConsole.commandsLeft, KwConsole::kCommandsOffWindow);
        PortCollection.clear();
    }
}

TEST_F(UsbSwitchTest, APrinterOnAnotherLinkIsSwitchedAndThenResetByTheEngine) {
    auto port = usePort("COM1, 115200, DTR, ON");
    switchPrinter(UsbMode::Native, true);
    EXPECT_EQ(port->writes, Lines{kNativeSwitch});
    // The switch call returns only after at least one second has passed since the switch write.
    EXPECT_GE(now() - port->times[0], 1000);
    // The reset is queued for the engine, and the watchdog will close and reopen the link.
    EXPECT_EQ(work(1).SendBuffer, kReset);
    EXPECT_TRUE(work(1).WritePending);
    EXPECT_EQ(windows.watchdogs, (std::vector<std::pair<int, int>>{{1, 800}}));
    EXPECT_EQ(lines, Lines{"Native Mode USB is Active"});
    EXPECT_EQ(PortCfg(1), "COM1, 115200, DTR, ON");
    EXPECT_TRUE(boxes.empty());

    port->writes.clear();
    port->times.clear();
    lines.clear();
    // The fake answers the class switch with a single byte 06; the box then shows the reply as hex
    // followed by a blank.
    port->replyTo(kClassSwitch, {"\x06"});
    switchPrinter(UsbMode::PrinterClass, true);
    EXPECT_EQ(port->writes, (Lines{kClassPrefix, kClassSwitch}));
    // The prefix is written first and the switch follows at least 300 ms later.
    EXPECT_GE(port->times[1] - port->times[0], 300);
    EXPECT_GE(now() - port->times[1], 1000);
    EXPECT_EQ(box.text, "06 ");
    EXPECT_EQ(lines, Lines{"Printer Class USB Is Active"});
    // Switching a printer on a non-USB link still saves the new mode under the USB key.
    EXPECT_EQ(savedUsbLine(), "PRINTER CLASS, ON");
}

TEST_F(UsbSwitchTest, APrinterOnUsbMovesThePortToTheNewInterfaceAndSavesIt) {
    auto port = usePort("USB, PRINTER CLASS, ON");
    switchPrinter(UsbMode::Native, false);
    // With the port on USB and the prompt off, the reset goes straight to the port instead of
    // being queued for the engine.
    EXPECT_EQ(port->writes, (Lines{kNativeSwitch, kReset}));
    EXPECT_GE(port->times[1] - port->times[0], 1000);
    // The wait after the reset totals more than six seconds before the reopen and return.
    EXPECT_GE(now() - port->times[1], 1000 + 5000);
    EXPECT_EQ(lines, (Lines{"Connecting to USB", "Native Mode USB is Active"}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(port->calls.back(), "OpenComm USB, N");
    // The port list is redrawn twice: first with the old line turned OFF, then with the new mode's
    // line ON.
    EXPECT_EQ(redraws, (Lines{"USB, PRINTER CLASS, OFF", "USB, Native, ON"}));
    EXPECT_EQ(PortCfg(1), "USB, Native, ON");
    // The saved value is the port line without its leading USB field.
    EXPECT_EQ(savedUsbLine(), "Native, ON");
    EXPECT_FALSE(work(1).WritePending); // no reset left for the engine

    // The port is found by its new line: the port list can close it.
    EXPECT_EQ(PortCollection.item("USB, N"), port);
    EXPECT_FALSE(PortCollection.contains("USB, P"));
    EXPECT_TRUE(ClosePort(PortCfg(1), 1)) << PortErrText;
    EXPECT_EQ(port->calls.back(), "CloseComm");
}

TEST_F(UsbSwitchTest, WithThePromptOnTheUserReplugsTheCableWhileThePortWaits) {
    // Starting from a saved native key, the switch must overwrite it with the class mode.
    home.write("Startup.ini", "[Communication]\r\nUSB=NATIVE, ON\r\n");
    auto port = usePort("USB, NATIVE, ON");
    port->replyTo(kClassSwitch, {"\x06"});
    switchPrinter(UsbMode::PrinterClass, true);
    // With the prompt on, the switch and the reset are both written to the USB port itself before
    // the prompt is shown.
    EXPECT_EQ(port->writes, (Lines{kClassPrefix, kClassSwitch, kReset}));
    EXPECT_EQ(boxes, Lines{kClassPrompt});
    EXPECT_TRUE(portHeldAtPrompt);
    EXPECT_EQ(lines, Lines{"Printer Class USB Is Active"});
    EXPECT_EQ(port->calls.back(), "OpenComm USB, P");
    EXPECT_EQ(savedUsbLine(), "PRINTER CLASS, ON");
    // Both the hold on port 1 and the engine are released once the port has reopened.
    EXPECT_TRUE(EngineFree() && !PortHeld(1));

    // The native prompt names its own mode.
    PortCollection.clear();
    usePort("USB, PRINTER CLASS, ON");
    boxes.clear();
    switchPrinter(UsbMode::Native, true);
    EXPECT_EQ(boxes, Lines{kNativePrompt});
}

TEST_F(UsbSwitchTest, APortThatDoesNotReopenIsLeftOffAndUnsaved) {
    auto port = usePort("USB, PRINTER CLASS, ON");
    port->openSucceeds = false;
    switchPrinter(UsbMode::Native, false);
    EXPECT_EQ(lines, (Lines{"Connecting to USB", "Error opening Native USB"}));
    // A failed reopen keeps the new mode in the line but turns it OFF, and the saved key stays at
    // the old mode.
    EXPECT_EQ(PortCfg(1), "USB, Native, OFF");
    EXPECT_EQ(redraws.back(), "USB, Native, OFF");
    EXPECT_EQ(savedUsbLine(), "PRINTER CLASS, ON");

    // Once the printer is back, switching the line on opens it on the new interface.
    port->openSucceeds = true;
    // Reopening later reads the mode from the line and so opens on the native interface.
    EXPECT_TRUE(OpenPort(PortCfg(1), 1)) << PortErrText;
    EXPECT_EQ(port->calls.back(), "OpenComm USB, N");
}

TEST_F(UsbSwitchTest, AFailureOnTheWayEndsTheSwitchWithTheLineAsItWas) {
    struct Case {
        std::string name;
        UsbMode mode;
        int listIndex;
        std::function<void(TimedPort&)> setUp;
        // pageLines are the page's own lines, consoleLines those reaching the console list, and
        // writes the count the port saw before the switch stopped.
        Lines pageLines;
        Lines consoleLines;
        size_t writes;
    };
    const std::vector<Case> cases = {
        {"write fails", UsbMode::Native, 0, [](TimedPort& p) { p.writeSucceeds = false; }, {},
         {"Fake port failure"}, 0},
        {"cancel while the reply is awaited", UsbMode::PrinterClass, 0,
         [](TimedPort& p) {
             p.onWrite = [](const std::string& bytes) {
                 // The stop is posted when the class switch is written, so it takes effect while
                 // the reply is awaited, after the prefix and switch writes: two in all.
                 if (bytes == kClassSwitch)
                     platform::dispatcher().post([] { portWork(1).PortStopFlag = true; });
             };
         },
         {}, {"Operator requested cancel"}, 2},
        {"no port selected", UsbMode::Native, -1, [](TimedPort&) {},
         {"frmMain, DisplayConfigurationList Error: 9 Subscript out of range"}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto port = usePort("USB, PRINTER CLASS, ON");
        // Class cases start from a native line so the switch is not skipped as already active.
        if (c.mode == UsbMode::PrinterClass)
            PortCfg(1) = "USB, NATIVE, ON";
        c.setUp(*port);
        // An index of -1 leaves no row selected; that case fails before any write, with the page's
        // subscript message.
        kwConsole.listIndex = c.listIndex;
        lines.clear();
        console.list.items.clear();
        const std::string before = PortCfg(1);
        switchPrinter(c.mode, false);
        EXPECT_EQ(lines, c.pageLines);
        EXPECT_EQ(console.list.items, c.consoleLines);
        EXPECT_EQ(port->writes.size(), c.writes);
        EXPECT_EQ(PortCfg(1), before);
        EXPECT_TRUE(redraws.empty());
        EXPECT_EQ(savedUsbLine(), "PRINTER CLASS, ON");
        EXPECT_TRUE(EngineFree());
        PortCollection.clear();
        // The stop flag lives in the port's work state, which outlives the case, so it is cleared
        // for the next one.
        work(1).PortStopFlag = false;
    }
}

TEST_F(UsbSwitchTest, ASaveThatFailsIsShownInsteadOfTheClosingLine) {
    ASSERT_EQ(::unlink(startupIniPath().c_str()), 0);
    // Replacing Startup.ini with a directory makes the save fail: the new line stays in memory,
    // but the closing line is replaced by an error on the console list.
    ASSERT_EQ(::mkdir(startupIniPath().c_str(), 0700), 0); // nothing can be written there
    usePort("USB, PRINTER CLASS, ON");
    switchPrinter(UsbMode::Native, false);
    EXPECT_EQ(lines, Lines{"Connecting to USB"});
    EXPECT_EQ(console.list.items, Lines{"Error saving comm configuration"});
    EXPECT_EQ(PortCfg(1), "USB, Native, ON");
    ::rmdir(startupIniPath().c_str());
}

TEST_F(UsbSwitchTest, TheProgramSideRewritesTheSelectedLineAndSavesTheTable) {
    struct Case {
        std::string line;
        UsbMode mode;
        std::string saved;
    };
    const std::vector<Case> cases = {
        {"COM1, 115200, DTR, ON", UsbMode::Native, "USB, Native, ON"},
        {"USB, NATIVE, OFF", UsbMode::PrinterClass, "USB, PRINTER CLASS, ON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto port = usePort(c.line);
        SetProgramUsbMode(kwConsole, c.mode);
        EXPECT_EQ(PortCfg(1), c.saved);
        const platform::ProfileIni ini(startupIniPath());
        // The ini stores the line without its USB field, so that prefix is added back before
        // comparing.
        EXPECT_EQ("USB, " + ini.getString("Communication", "USB", "-"), c.saved);
        // The old COM1 key is gone once the line is rewritten to USB.
        EXPECT_EQ(ini.getString("Communication", "COM1", "-"), "-");
        // The program side only rewrites the line and the ini: no port calls, no page lines and no
        // redraws.
        EXPECT_TRUE(port->calls.empty());
        EXPECT_TRUE(lines.empty());
        EXPECT_TRUE(redraws.empty());
        PortCollection.clear();
    }

    // With no port selected nothing is replaced, and the table is saved as it stands.
    usePort("COM1, 115200, DTR, ON");
    kwConsole.listIndex = -1;
    SetProgramUsbMode(kwConsole, UsbMode::Native);
    EXPECT_EQ(PortCfg(1), "COM1, 115200, DTR, ON");
    const platform::ProfileIni ini(startupIniPath());
    // COM1 is saved under its own key, with the rest of its line as the value.
    EXPECT_EQ(ini.getString("Communication", "COM1", "-"), "115200, DTR, ON");
    EXPECT_EQ(ini.getString("Communication", "USB", "-"), "-");
}

} // namespace
