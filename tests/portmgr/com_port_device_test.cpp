/*
 * Runs the real port classes against a pseudo-terminal listed as COM1 in devices.ini. It then
 * reads the kernel's line settings back through the pty to see what the port applied. Each test
 * goes from Startup, which reads the startup ini, through ConfigureDevices, which builds and opens
 * the ports. It then checks both the port's DCB record and the device's settings.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/serial_line.h"
#include "portmgr/port_manager.h"
#include "portmgr/port_switching.h"
#include "ports/serial_settings.h"
#include "tests/portmgr/port_table_fixture.h"
#include "tests/support/pty_pair.h"

namespace {

// The line settings the kernel holds for the pty that stands in for the serial device.
platform::serial_line::LineSettings deviceSettings(const std::string& path) {
    platform::serial_line::LineSettings settings;
    // A second descriptor on the device, opened without becoming the controlling terminal and
    // without blocking.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
    // returning a value; zero means the read worked.
    EXPECT_EQ(platform::serial_line::readSettings(fd, settings), 0);
    ::close(fd);
    return settings;
}

} // namespace

// The port classes themselves: COM1 is a pseudo-terminal named in devices.ini.
class ComPortDeviceTest : public PortTableTest {
protected:
    // devices.ini maps COM names to device paths; tests that need another name or a missing device
    // write it again.
    ComPortDeviceTest() { folder.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n"); }

    testsupport::PtyPair pty;
};

TEST_F(ComPortDeviceTest, StartupOpensCom1WithItsRecordedFlowControl) {
    // XON flow with the line ON, so ConfigureDevices opens it.
    writeStartupIni("[Communication]\r\nCOM1=9600, XON, ON\r\n");
    ASSERT_TRUE(Startup());
    ASSERT_TRUE(ConfigureDevices()) << PortErrText;
    EXPECT_EQ(PortCfg(1), "COM1, 9600, XON, ON");

    clsDCB& record = *PortCollection.item(1)->DCB();
    // XON flow leaves DTR control at 0 and turns on software flow in both directions.
    EXPECT_EQ(record.fDtrControl(), 0);
    EXPECT_TRUE(record.fOutX());
    EXPECT_TRUE(record.fInX());
    auto device = deviceSettings(pty.slavePath());
    EXPECT_EQ(device.baudRate, 9600u);
    EXPECT_TRUE(device.xonXoffOut);
    EXPECT_TRUE(device.xonXoffIn);

    // Switching the flow reaches the open device; the line keeps showing the old flow.
    ASSERT_TRUE(ToggleFlowCtrlOk(PortCfg(1), 1)) << PortErrText;
    // The toggle sets DTR control to 2, and software flow is then off on the device itself.
    EXPECT_EQ(record.fDtrControl(), 2);
    device = deviceSettings(pty.slavePath());
    EXPECT_FALSE(device.xonXoffOut);
    EXPECT_FALSE(device.xonXoffIn);
    EXPECT_EQ(PortCfg(1), "COM1, 9600, XON, ON");

    // Close before remove; afterwards the collection is empty.
    ASSERT_TRUE(ClosePort(PortCfg(1), 1));
    ASSERT_TRUE(RemoveDevice(PortCfg(1), 1));
    EXPECT_EQ(PortCollection.count(), 0);
}

TEST_F(ComPortDeviceTest, AMissingDeviceLeavesTheLineOff) {
    writeStartupIni("[Communication]\r\nCOM2=115200, DTR, ON\r\n");
    // The device path names a file that is never created, so the open fails.
    folder.write("devices.ini", "[Devices]\r\nCOM2=" + folder.file("nodevice") + "\r\n");
    ASSERT_TRUE(Startup());
    EXPECT_FALSE(ConfigureDevices());
    // The failed line is rewritten as OFF, the message starts with the port position plus a
    // reason, and the object stays in the collection.
    EXPECT_EQ(PortCfg(1), "COM2, 115200, DTR, OFF");
    EXPECT_EQ(PortErrText.rfind("Port: 1.  ", 0), 0u) << PortErrText;
    EXPECT_GT(PortErrText.size(), std::string("Port: 1.  ").size());
    EXPECT_TRUE(PortCollection.contains("COM2"));
}

TEST_F(ComPortDeviceTest, AnAdaptorPortOpensTheDeviceOfItsPlainName) {
    folder.write("devices.ini", "[Devices]\r\nCOM3=" + pty.slavePath() + "\r\n");
    // USBADAPTOR1 names com3 in lower case; the device listed for COM3 is still opened, at the
    // COM3 line's baud rate.
    writeStartupIni("[Communication]\r\nCOM3=19200, DTR, ON\r\n[OTHER]\r\nUSBADAPTOR1=com3\r\n");
    ASSERT_TRUE(Startup());
    ASSERT_TRUE(ConfigureDevices()) << PortErrText;
    EXPECT_EQ(deviceSettings(pty.slavePath()).baudRate, 19200u);
}
