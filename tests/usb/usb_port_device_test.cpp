/*
 * Tests the USB port class against a pseudo-terminal named in devices.ini under a temporary home
 * folder, with a simulated printer on the master side. Writes and block reads pass through the
 * node. A forced shutdown sends the force-stop bytes. A lost node is reported once as its drop.
 * The native driver without a device fails enumeration.
 */
#include <gtest/gtest.h>

#include "platform/dispatcher.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "usb/usb_port.h"

namespace {

// Generous bounds: they only catch a hang.
constexpr int64_t kWaitMs = 5000;

const std::string kStatusQuery("\x10\x04\x01", 3);
const std::string kForceStop("\x1d\x04\x01", 3);

// A pty stands in for the printer-class node that devices.ini names, with the simulated printer
// on its master side; the port uses the machine's own backends.
class UsbPortOnDevice : public ::testing::Test {
protected:
    // home can use folder.path() because folder is declared first and so constructed first.
    // devices.ini then points the printer-class name at the pty's slave path.
    UsbPortOnDevice() : home("PELCOR_HOME", folder.path()) {
        folder.write("devices.ini", "[Devices]\r\nUSBLP=" + pty.slavePath() + "\r\n");
        printer.servePty(pty.masterFd());
    }
    // Stopped in the destructor body, before any member is destroyed, so the master it serves is
    // still open.
    ~UsbPortOnDevice() override { printer.stop(); }

    static bool waitUntil(const std::function<bool()>& done) {
        return platform::dispatcher().waitFor(kWaitMs, done);
    }

    testsupport::TempFolder folder;
    testsupport::ScopedEnv home;
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
};

TEST_F(UsbPortOnDevice, PrinterClassPortWritesAndReadsThroughTheNode) {
    printer.addRule(kStatusQuery, "0123456789", {4, 4, 2});
    clsUSB port;
    ASSERT_TRUE(port.OpenComm("USB, P")) << port.LastError();

    ASSERT_TRUE(port.WriteComm(kStatusQuery));
    EXPECT_TRUE(printer.waitForReceived(kStatusQuery.size(), kWaitMs));

    port.ReadCount(10);
    port.BlockCount(10);
    ASSERT_TRUE(port.ReadComm(STOP_R_NUM));
    std::string blocks;
    // Blocks are gathered as each completes, until all 10 reply bytes are in.
    ASSERT_TRUE(waitUntil([&] {
        if (port.BlockIsComplete())
            blocks += port.GetReadData();
        return blocks.size() >= 10;
    }));
    EXPECT_EQ(blocks, "0123456789");
    EXPECT_TRUE(waitUntil([&] { return port.ReadStopped(); }));
    EXPECT_TRUE(port.CloseComm());
}

TEST_F(UsbPortOnDevice, ForcedShutdownSendsTheForceStopAndTheReaderStops) {
    clsUSB port;
    ASSERT_TRUE(port.OpenComm("USB, P")) << port.LastError();
    port.ReadCount(100);
    port.BlockCount(100);
    ASSERT_TRUE(port.ReadComm(STOP_R_CONTINUE));

    EXPECT_TRUE(port.ReadShutdown(STOP_R_FORCE)) << port.LastError();
    // Only the force-stop bytes reached the printer.
    EXPECT_EQ(printer.received(), kForceStop);
    EXPECT_EQ(port.GetReadData(), std::string(1, sim::SimPrinter::kDefaultForceStopReply));
    EXPECT_TRUE(port.CloseComm());
}

TEST_F(UsbPortOnDevice, APrinterClassNodeLostWhileIdleIsReportedOnceAsItsDrop) {
    struct Case {
        const char* name;
        bool writeFirst; // a write meets the loss before anyone asks for the drop
        const char* drop;
    };
    // Asking while idle gives the error once. When a write meets the loss first, nothing is left
    // to report.
    const Case cases[] = {{"asked while idle", false, "Device Error: 1167"}, {"reported by a write", true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own pty, so closing its master leaves the fixture's printer alone.
        // devices.ini is rewritten to name the new pty before the port opens.
        testsupport::PtyPair node;
        folder.write("devices.ini", "[Devices]\r\nUSBLP=" + node.slavePath() + "\r\n");
        clsUSB port;
        ASSERT_TRUE(port.OpenComm("USB, P")) << port.LastError();
        EXPECT_EQ(port.TakeLinkDrop(), "");
        node.closeMaster();
        ASSERT_TRUE(waitUntil([&] { return port.LinkLost(); }));
        if (c.writeFirst)
            EXPECT_FALSE(port.WriteComm(kStatusQuery));
        EXPECT_EQ(port.TakeLinkDrop(), c.drop);
        // A second take is empty, so the drop is reported at most once.
        EXPECT_EQ(port.TakeLinkDrop(), "");
        port.CloseComm();
    }
}

TEST_F(UsbPortOnDevice, NativeDriverWithoutADeviceEndsTheEnumeration) {
    clsUSB port;
    // The native driver finds no device and reports the end of enumeration as its error.
    EXPECT_FALSE(port.OpenComm("USB, N"));
    EXPECT_EQ(port.LastError(), "EnumDevError: 259");
}

} // namespace
