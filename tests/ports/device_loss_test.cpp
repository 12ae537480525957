#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <type_traits>

#include "ports/parallel_port.h"
#include "ports/serial_port.h"
#include "tests/ports/pty_printer_fixture.h"

namespace {

// A serial or parallel port on the pty, open, whose printer can go away.
template <class Port>
class DeviceLoss : public testsupport::PtyReadCycleFixture<Port> {
protected:
    void SetUp() override {
        ASSERT_TRUE(this->port.OpenComm(std::is_same_v<Port, clsRS232> ? "COM3" : "LPT1")) << this->port.LastError();
        this->log.restart();
    }

    void printerGoes() {
        this->printer.stop();
        this->pty.closeMaster();
    }
};

using Ports = ::testing::Types<clsRS232, clsLPT>;
TYPED_TEST_SUITE(DeviceLoss, Ports);

} // namespace

TYPED_TEST(DeviceLoss, AnIdleDeviceThatGoesIsReportedOnceAsItsDrop) {
    EXPECT_FALSE(this->port.LinkLost());
    EXPECT_EQ(this->port.TakeLinkDrop(), "");
    this->printerGoes();
    ASSERT_TRUE(this->eventually([&] { return this->port.LinkLost(); }));
    EXPECT_EQ(this->port.TakeLinkDrop(), "Device Error: 1167");
    EXPECT_EQ(this->port.TakeLinkDrop(), "");

    // Opened again on a device that works, the port has nothing to report.
    testsupport::PtyPair other;
    this->home.write("devices.ini", "[Devices]\r\nCOM3=" + other.slavePath() + "\r\nLPT1=" + other.slavePath() + "\r\n");
    ASSERT_TRUE(this->port.OpenComm(std::is_same_v<TypeParam, clsRS232> ? "COM3" : "LPT1")) << this->port.LastError();
    EXPECT_FALSE(this->port.LinkLost());
    EXPECT_EQ(this->port.TakeLinkDrop(), "");
}

TYPED_TEST(DeviceLoss, ADeviceThatFailsMidReadEndsTheReadWithItsErrorAndAsksNoMore) {
    this->startCycle(10, 2);
    ASSERT_TRUE(this->printer.send("abc"));
    ASSERT_TRUE(this->eventually([&] {
        this->port.ReadIsComplete();
        this->log.look();
        return this->port.BlockIsComplete();
    }));
    this->printerGoes();
    ASSERT_TRUE(this->pollUntilComplete());
    EXPECT_EQ(this->port.LastError(), "Read Error: 1167");
    EXPECT_TRUE(this->port.LinkLost());
    EXPECT_EQ(this->port.TakeLinkDrop(), ""); // the read has reported it

    // Polled on, the port asks the dead device for nothing more.
    const auto requests = this->port.device().readRequests();
    for (int i = 0; i < 20; ++i)
        this->port.ReadIsComplete();
    EXPECT_EQ(this->port.device().readRequests(), requests);
    // What came before the device went is kept.
    const std::string taken = this->port.GetReadData();
    EXPECT_TRUE(!taken.empty() && std::string("abc").starts_with(taken)) << taken;
}

TEST(DeviceNode, ANodeRemovedWhileThePortIsIdleIsReportedAsItsDrop) {
    // A node that goes without a hang-up: a plain file as the parallel device.
    testsupport::TempFolder home;
    const std::string node = home.write("lp", "");
    clsLPT port;
    ASSERT_TRUE(port.OpenComm(node)) << port.LastError();
    EXPECT_FALSE(platform::dispatcher().waitFor(700, [&] { return port.LinkLost(); }));
    std::filesystem::remove(node);
    ASSERT_TRUE(platform::dispatcher().waitFor(10000, [&] { return port.LinkLost(); }));
    EXPECT_EQ(port.TakeLinkDrop(), "Device Error: 1167");
}
