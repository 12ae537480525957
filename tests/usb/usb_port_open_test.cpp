/*
 * Tests how clsUSB::OpenComm picks the interface class and driver type from the key, which pipes
 * it opens and in what order, the download tool's product-id search, the error text of each
 * failing step, and what a reopen or close does to a reader blocked in a read. Cases that need
 * their own interface list or failures build a private FakeUsb. pipesOpened shows which pipes were
 * opened, and pipesAlive shows that none is left over.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/win_error.h"
#include "tests/usb/usb_port_fixture.h"

namespace {

using platform::UsbInterfaceClass;

// Only the exact key "USB, P" selects the printer class, so the lower-case "usb, p" falls to
// Native. The driver type comes from the settings: under printerUtility it is 2 for the printer
// class and 1 otherwise, and under downloadTool it is 1 for both. classesAsked().back() is the
// class this open handed to the backend factory.
TEST_F(UsbPortTest, KeySelectsInterfaceClassAndDriverType) {
    const struct {
        const char* program;
        UsbSettings settings;
        const char* key;
        UsbInterfaceClass interfaceClass;
        int32_t driverType;
    } cases[] = {
        {"utility", UsbSettings::printerUtility(), "USB, P", UsbInterfaceClass::PrinterClass, 2},
        {"utility", UsbSettings::printerUtility(), "USB, N", UsbInterfaceClass::Native, 1},
        {"utility", UsbSettings::printerUtility(), "usb, p", UsbInterfaceClass::Native, 1},
        {"download tool", UsbSettings::downloadTool(), "USB, P", UsbInterfaceClass::PrinterClass, 1},
        {"download tool", UsbSettings::downloadTool(), "USB, N", UsbInterfaceClass::Native, 1},
    };
    usb.addInterface(devicePath("vid_1f7e&pid_0001"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.key);
        auto port = makePort(c.settings);
        ASSERT_TRUE(port->OpenComm(c.key)) << port->LastError();
        EXPECT_EQ(usb.classesAsked().back(), c.interfaceClass);
        EXPECT_EQ(port->DriverType(), c.driverType);
    }
}

TEST_F(UsbPortTest, OpenTakesBothPipesOfTheFirstInterface) {
    const std::string first = devicePath("vid_1f7e&pid_0001");
    usb.addInterface(first);
    usb.addInterface(devicePath("vid_1f7e&pid_m420")); // the utility does not search by id
    auto port = makePort();
    ASSERT_TRUE(port->OpenComm("USB, N"));
    EXPECT_EQ(usb.pipesOpened(), (std::vector<std::string>{first + "\\PIPE01", first + "\\PIPE00"}));
    EXPECT_EQ(port->LastError(), "");
    EXPECT_TRUE(port->ReadStopped());
    EXPECT_TRUE(port->WriteIsComplete());
}

TEST_F(UsbPortTest, DownloadToolSearchesByProductIdBeforeThePlainOpen) {
    const std::string other = devicePath("vid_1f7e&pid_0001");
    const std::string broken = devicePath("vid_1f7e&pid_m420");
    const std::string good = devicePath("VID_1F7E&PID_M460");
    const std::string packed = devicePath("vid_1f7epid_m430");
    // In the first case, other does not match and broken matches but its write pipe fails, so the
    // list ends and the plain open takes other. In the second, the search goes on to good, whose
    // upper-case ids still match; its write pipe is opened once as FindDevice's probe and again by
    // OpenComm. In the third, packed matches the ids without the ampersand. The probe pipe is not
    // kept, so two pipes stay alive.
    const struct {
        const char* name;
        std::vector<std::string> interfaces;
        std::vector<std::string> opened;
    } cases[] = {
        {"no usable match: plain open of interface 0",
         {other, broken},
         {broken + "\\PIPE01", other + "\\PIPE01", other + "\\PIPE00"}},
        {"the search goes on past a match whose write pipe fails",
         {other, broken, good},
         {broken + "\\PIPE01", good + "\\PIPE01", good + "\\PIPE01", good + "\\PIPE00"}},
        {"ids without the ampersand match too",
         {other, packed},
         {packed + "\\PIPE01", packed + "\\PIPE01", packed + "\\PIPE00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeUsb devices;
        for (const std::string& path : c.interfaces)
            devices.addInterface(path);
        devices.failOpen(broken + "\\PIPE01", platform::kErrorAccessDenied);
        UsbSettings settings = UsbSettings::downloadTool();
        settings.backendFactory = devices.factory();
        clsUSB port(settings);
        ASSERT_TRUE(port.OpenComm("USB, P")) << port.LastError();
        EXPECT_EQ(devices.pipesOpened(), c.opened);
        EXPECT_EQ(devices.pipesAlive(), 2);
    }
}

// Both settings give the same text. The search finds no match and is followed by the plain open,
// whose resetPortState clears the search's text before the plain open fails at the same step. The
// failing write afterwards shows that no write pipe survived.
TEST_F(UsbPortTest, FailedOpenNamesTheStepAndKeepsNothingOpen) {
    const std::string path = devicePath("vid_1f7e&pid_0001");
    const struct {
        const char* name;
        bool listed;
        int listFailure;
        const char* failingPipe;
        int openFailure;
        const char* text;
    } cases[] = {
        {"no interface", false, 0, nullptr, 0, "EnumDevError: 259"},
        {"the list cannot be read", true, platform::kErrorAccessDenied, nullptr, 0, "EnumDevError: 5"},
        {"write pipe", true, 0, "\\PIPE01", platform::kErrorFileNotFound,
         "Invalid Write Handle Error: 2"},
        {"read pipe", true, 0, "\\PIPE00", platform::kErrorAccessDenied,
         "Invalid Read Handle Error: 5"},
    };
    for (const auto& c : cases) {
        for (const UsbSettings& settings : {UsbSettings::printerUtility(), UsbSettings::downloadTool()}) {
            SCOPED_TRACE(std::string(c.name) + (settings.searchByDeviceId ? ", searching" : ""));
            testsupport::FakeUsb devices;
            if (c.listed)
                devices.addInterface(path);
            if (c.listFailure)
                devices.failList(c.listFailure);
            if (c.failingPipe)
                devices.failOpen(path + c.failingPipe, c.openFailure);
            UsbSettings withDevices = settings;
            withDevices.backendFactory = devices.factory();
            clsUSB port(withDevices);
            EXPECT_FALSE(port.OpenComm("USB, P"));
            EXPECT_EQ(port.LastError(), c.text);
            EXPECT_EQ(devices.pipesAlive(), 0);
            EXPECT_FALSE(port.WriteComm("x"));
        }
    }
}

// The fake holds the reader's read because nothing is queued. The reopen cancels the read pipe
// before stopping the reader, so it does not wait on that read, and the new pipes replace the old
// ones.
TEST_F(UsbPortTest, ReopenStopsTheReaderAndReleasesTheOldPipesFirst) {
    auto port = openPort("USB, N");
    port->ReadCount(5);
    port->BlockCount(5);
    ASSERT_TRUE(port->ReadComm(STOP_R_NUM));
    ASSERT_TRUE(waitUntil([&] { return usb.readSizes().size() == 1; })); // the read blocks

    ASSERT_TRUE(port->OpenComm("USB, N"));
    EXPECT_GE(usb.cancels(), 1);
    EXPECT_EQ(usb.pipesAlive(), 2);
    EXPECT_TRUE(port->ReadStopped());
    EXPECT_EQ(port->LastError(), "");

    usb.queueRead({"hello"});
    EXPECT_EQ(readCycle(*port, 5, 5, STOP_R_NUM), "hello");
}

// The cancelled read leaves no error text and delivers no block. The second close still returns
// true because CloseComm clears the text before stopping an already stopped reader.
TEST_F(UsbPortTest, CloseEndsABlockedReadQuietlyAndTwiceIsHarmless) {
    auto port = openPort("USB, N");
    port->ReadCount(1);
    port->BlockCount(1);
    ASSERT_TRUE(port->ReadComm(STOP_R_NUM));
    ASSERT_TRUE(waitUntil([&] { return usb.readSizes().size() == 1; }));

    EXPECT_TRUE(port->CloseComm());
    EXPECT_EQ(usb.pipesAlive(), 0);
    EXPECT_TRUE(port->ReadStopped());
    EXPECT_EQ(port->LastError(), "");
    EXPECT_FALSE(port->BlockIsComplete());
    EXPECT_TRUE(port->CloseComm());
}

} // namespace
