/*
 * Checks how DeviceMap turns port names, USB printer settings, drive letters and server names into
 * host paths, both with and without a devices.ini. Each test points PELCOR_HOME at a fresh
 * temporary folder, so iniPath resolves there and no test sees another test's file. The tests
 * rewrite the file between calls to show that it is read again at each lookup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device_map.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

using platform::DeviceMap;

namespace {

class DeviceMapTest : public ::testing::Test {
protected:
    testsupport::TempFolder home;
    // Members are built in declaration order, so home already exists when its path is exported,
    // and the variable is restored when the fixture ends.
    testsupport::ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
};

} // namespace

TEST_F(DeviceMapTest, IniLivesInTheProgramFolder) {
    EXPECT_EQ(DeviceMap::iniPath(), home.file("devices.ini"));
}

TEST_F(DeviceMapTest, DefaultsWithoutDevicesIni) {
    // Without a file, COMn maps to /dev/ttyS(n-1) and LPTn to /dev/lp(n-1) in any letter case, so
    // Com12 gives ttyS11. A zero, a missing number, a leading zero, a sign, extra characters,
    // other names and a number too large all give an empty string.
    const std::pair<const char*, const char*> names[] = {
        {"COM1", "/dev/ttyS0"}, {"com3", "/dev/ttyS2"}, {"Com12", "/dev/ttyS11"}, {"LPT1", "/dev/lp0"},
        {"lpt2", "/dev/lp1"},   {"COM0", ""},           {"COM", ""},             {"COM01", ""},
        {"COM1x", ""},          {"COM-1", ""},          {"COM+1", ""},           {" COM1", ""},
        {"PRN", ""},            {"", ""},               {"USB001", ""},          {"COM99999999999999999999", ""},
    };
    for (const auto& [name, device] : names)
        EXPECT_EQ(DeviceMap::deviceFor(name), device) << name;
    EXPECT_EQ(DeviceMap::usbPrinterGlob(), "/dev/usb/lp*");
    EXPECT_TRUE(DeviceMap::usbVendorIds().empty());
    EXPECT_EQ(DeviceMap::driveFolder('C'), "");
    EXPECT_EQ(DeviceMap::serverFolder("server"), "");
}

TEST_F(DeviceMapTest, DevicesIniOverridesAndIsReadAtEachCall) {
    home.write("devices.ini", "[devices]\r\n"
                              "com1 = /dev/ttyUSB0\r\n"
                              "COM3=\r\n"
                              "LPT1=/dev/usb/lp0\r\n"
                              "USBLP=/dev/usb/lp9*\r\n"
                              "USBVID=0x04B8, 1a86 ,zz, 0x12345,,04b8, 0X0dd4, 0x\r\n"
                              "[Drives]\r\n"
                              "c=/home/me/c\r\n"
                              "\\\\FileServer=/mnt/fs\r\n");
    EXPECT_EQ(DeviceMap::deviceFor("COM1"), "/dev/ttyUSB0");
    EXPECT_EQ(DeviceMap::deviceFor("COM2"), "/dev/ttyS1");
    EXPECT_EQ(DeviceMap::deviceFor("COM3"), "/dev/ttyS2") << "an empty value keeps the default";
    EXPECT_EQ(DeviceMap::deviceFor("lpt1"), "/dev/usb/lp0");
    EXPECT_EQ(DeviceMap::usbPrinterGlob(), "/dev/usb/lp9*");
    // Traced through the list: 0x04B8 and 0X0dd4 take either prefix case, and 1a86 is trimmed and
    // read as hex without a prefix. The items zz, 0x12345 (wider than 16 bits), the empty item,
    // the repeated 04b8 and a bare 0x are all dropped.
    EXPECT_EQ(DeviceMap::usbVendorIds(), (std::vector<uint16_t>{0x04b8, 0x1a86, 0x0dd4}));
    EXPECT_EQ(DeviceMap::driveFolder('C'), "/home/me/c");
    EXPECT_EQ(DeviceMap::driveFolder('c'), "/home/me/c");
    EXPECT_EQ(DeviceMap::driveFolder('D'), "");
    EXPECT_EQ(DeviceMap::driveFolder('\\'), "");
    EXPECT_EQ(DeviceMap::serverFolder("fileserver"), "/mnt/fs");
    EXPECT_EQ(DeviceMap::serverFolder(""), "");

    // The new file has no [Drives] section, so the drive lookup that found a folder before now
    // finds none.
    home.write("devices.ini", "[Devices]\r\nCOM1=/dev/pts/7\r\n");
    EXPECT_EQ(DeviceMap::deviceFor("COM1"), "/dev/pts/7");
    EXPECT_EQ(DeviceMap::driveFolder('C'), "");
}

TEST_F(DeviceMapTest, LongDevicePathsAreNotCut) {
    const std::string node = "/dev/" + std::string(200, 'n');
    home.write("devices.ini", "[Devices]\nCOM1=" + node + "\n");
    EXPECT_EQ(DeviceMap::deviceFor("COM1"), node);
}
