/*
 * Tests how the download tool's USB port manager adds, opens, closes and switches the
 * printer-class port, and the text it leaves in PortErrText when something fails. Each fixture
 * test starts with the port already configured by DownloadToolUsbTest. Its fake USB backend can be
 * told to fail an open on one pipe with a given error code. The tests then check PortSetting,
 * PortErrText, the main window's port labels and the backend's pipe counts. The PortOpenReason
 * test needs no fixture and checks the refusal texts directly.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "dltool/port_open_reason.h"
#include "dltool/usb_port_manager.h"
#include "tests/dltool/usb_printer_fixture.h"

namespace {

using UsbPortManager = dltest::DownloadToolUsbTest;

// Right after the fixture is built, there is exactly one port, under key "USB, P". The printer
// class was the last interface class asked for, and the setting line ends in ON.
TEST_F(UsbPortManager, StartUpAddsAndOpensThePrinterClassPort) {
    EXPECT_EQ(dltest::usbPortCount(), 1);
    EXPECT_EQ(dltest::usbPortKeyAt(1), "USB, P");
    EXPECT_EQ(usb.classesAsked().back(), platform::UsbInterfaceClass::PrinterClass);
    EXPECT_EQ(PortSetting, "USB, PRINTER CLASS, ON");
}

TEST_F(UsbPortManager, APortThatDoesNotOpenTurnsItsLineOffAndSaysWhy) {
    // The printer-class node is there and opens: the reason is the port's own.
    home.write("devices.ini", "[Devices]\r\nUSBLP=" + home.write("lp0", "") + "\r\n");
    dltest::clearUsbPorts();
    // Failing the write pipe, PIPE01, makes ConfigureDevices return false, turn the line OFF and
    // push the OFF line as the only label.
    usb.failOpen(std::string(kDevicePath) + "\\PIPE01", 5);
    EXPECT_FALSE(dlcomm::ConfigureDevices());
    EXPECT_EQ(PortSetting, "USB, PRINTER CLASS, OFF");
    EXPECT_EQ(PortErrText, "Port:1.  Unknown Device Type - Invalid Write Handle Error: 5");
    EXPECT_EQ(mainWindow.portLabels, std::vector<std::string>{"USB, PRINTER CLASS, OFF"});
}

TEST_F(UsbPortManager, AnOpenThatFailsNamesTheNodeAndWhatToDo) {
    // Every open, at start-up and after each reset, says why it failed.
    const std::string pattern = home.file("lp*");
    // The USBLP entry is a pattern that matches no file yet. With open error 2, the text names the
    // pattern and asks whether the printer is on.
    home.write("devices.ini", "[Devices]\r\nUSBLP=" + pattern + "\r\n");
    usb.failOpen(std::string(kDevicePath) + "\\PIPE01", 2);
    EXPECT_FALSE(dlcomm::OpenPort("USB, P", 1));
    EXPECT_EQ(PortErrText,
              "Port:1.  Unknown Device Type - no printer at " + pattern + ": is it switched on and plugged in?");

    // Once lp0 exists as a directory, the same open reports "Is a directory" on that path instead.
    std::filesystem::create_directory(home.file("lp0"));
    EXPECT_FALSE(dlcomm::OpenPort("USB, P", 1));
    EXPECT_EQ(PortErrText, "Port:1.  Unknown Device Type - Is a directory on " + home.file("lp0"));
}

// For EACCES, the advice depends on the group: "lp" gets "join the lp group", while an empty group
// or "root" (and any EPERM) gets the read-and-write-access text. EBUSY, ENODEV and EIO each have
// their own wording. Each check streams the errno value so a failing row can be told apart.
TEST(PortOpenReason, ARefusedNodeIsExplainedByItsError) {
    const struct {
        int errnoValue;
        std::string group;
        std::string text;
    } cases[] = {
        {EACCES, "lp", "permission denied on /dev/usb/lp0: join the lp group"},
        {EPERM, "", "permission denied on /dev/usb/lp0: this user needs read and write access to it"},
        {EACCES, "root", "permission denied on /dev/usb/lp0: this user needs read and write access to it"},
        {EBUSY, "lp", "/dev/usb/lp0 is in use by another program"},
        {ENODEV, "lp", "no printer behind /dev/usb/lp0: is it switched on and plugged in?"},
        {EIO, "lp", "Input/output error on /dev/usb/lp0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NodeRefusalText("/dev/usb/lp0", c.errnoValue, c.group), c.text) << c.errnoValue;
    // A "USB, N" key passes the given reason through unchanged.
    EXPECT_EQ(PortOpenReason("USB, N", "EnumDevError: 259"), "EnumDevError: 259");
}

// With the line set to NATIVE, OFF, ConfigureDevices still succeeds and adds the "USB, N" port
// without opening any pipe. The unchanged pipesOpened count shows this.
TEST_F(UsbPortManager, ALineThatIsOffIsAddedButNotOpened) {
    dltest::clearUsbPorts();
    PortSetting = "USB, NATIVE, OFF";
    const size_t pipesBefore = usb.pipesOpened().size();
    EXPECT_TRUE(dlcomm::ConfigureDevices());
    EXPECT_EQ(dltest::usbPortKeyAt(1), "USB, N");
    EXPECT_EQ(usb.pipesOpened().size(), pipesBefore);
    // A second object under the same key is refused.
    EXPECT_FALSE(dlcomm::AddDevice(PortSetting, 1));
    EXPECT_EQ(PortErrText, "Unknown Device Type");
}

// OnToOff and OffToOn rewrite only the last field. A line already in the target state stays as it
// is, and lower-case "off" is accepted. Each call pushes exactly one label, the resulting line.
TEST_F(UsbPortManager, SwitchingTheLineOnlyChangesItsTailAndRefreshesTheLabel) {
    const struct {
        std::string line;
        void (*switchLine)(int16_t);
        std::string result;
    } cases[] = {
        {"USB, PRINTER CLASS, ON", dlcomm::OnToOff, "USB, PRINTER CLASS, OFF"},
        {"USB, PRINTER CLASS, OFF", dlcomm::OnToOff, "USB, PRINTER CLASS, OFF"},
        {"USB, PRINTER CLASS, off", dlcomm::OffToOn, "USB, PRINTER CLASS, ON"},
        {"USB, PRINTER CLASS, ON", dlcomm::OffToOn, "USB, PRINTER CLASS, ON"},
    };
    for (const auto& c : cases) {
        // The labels are cleared for each case, so each check sees only that call's refresh.
        mainWindow.portLabels.clear();
        PortSetting = c.line;
        c.switchLine(1);
        EXPECT_EQ(PortSetting, c.result) << c.line;
        EXPECT_EQ(mainWindow.portLabels, std::vector<std::string>{c.result}) << c.line;
    }
}

// A non-USB key is refused with the generic text and nothing is closed.
TEST_F(UsbPortManager, ClosingIsForUsbLinesOnly) {
    EXPECT_FALSE(dlcomm::ClosePort("COM1, ON", 1));
    EXPECT_EQ(PortErrText, "Unknown Device Type");

    // PortErrText is cleared first, so the empty check proves the successful close wrote no text.
    PortErrText.clear();
    EXPECT_TRUE(dlcomm::ClosePort("USB, PRINTER CLASS", 1));
    EXPECT_EQ(PortErrText, "");
    EXPECT_EQ(usb.pipesAlive(), 0);
    // A closed port refuses writes with its own text.
    EXPECT_FALSE(UsbPortAt(1)->WriteComm("x"));
    // Reopening makes the same port object at position 1 writable again.
    EXPECT_TRUE(dlcomm::OpenPort("USB, PRINTER CLASS", 1));
    EXPECT_TRUE(UsbPortAt(1)->WriteComm("x"));

    // CloseUsb with key "USB, X" at position 4 fails with the error 5 text.
    EXPECT_FALSE(dlcomm::CloseUsb("USB, X", 4));
    EXPECT_EQ(PortErrText, "modComm Close USB Error 5 Invalid procedure call or argument");
}

} // namespace
