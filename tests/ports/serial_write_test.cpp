#include <gtest/gtest.h>

#include <string>

#include "ports/serial_port.h"
#include "platform/win_error.h"
#include "ports/parallel_port.h"
#include "tests/ports/pty_printer_fixture.h"
#include "tests/support/full_device.h"

namespace {

class SerialWrite : public testsupport::PtyPrinterFixture {
protected:
    void SetUp() override { ASSERT_TRUE(port.OpenComm("COM3")) << port.LastError(); }

    clsRS232 port;
};

} // namespace

TEST_F(SerialWrite, ALongWriteGoesOutInTheBackgroundAndTheNextLosesNoneOfIt) {
    const std::string first = everyByte(3000);
    ASSERT_TRUE(port.WriteComm(first));
    // Nobody looks at the write: it finishes while the caller only polls the read.
    ASSERT_TRUE(eventually([&] {
        port.ReadIsComplete();
        return printer.received().size() >= first.size();
    }));

    // The next write clears the output buffer first: it must find nothing of a finished write
    // there, even when it follows the write's completion at once.
    const std::string second = everyByte(3000).substr(7) + "second";
    ASSERT_TRUE(eventually([&] { return port.WriteIsComplete(); }));
    ASSERT_TRUE(port.WriteComm(second));
    ASSERT_TRUE(eventually([&] { return port.WriteIsComplete(); }));
    ASSERT_TRUE(port.WriteComm("third"));

    const std::string all = first + second + "third";
    ASSERT_TRUE(printer.waitForReceived(all.size(), kWaitMs));
    EXPECT_EQ(printer.received(), all);
    EXPECT_EQ(port.LastError(), "");
}

TEST_F(SerialWrite, WriteIsCompleteFalseOnlyWhileTheWriteRuns) {
    ASSERT_TRUE(port.WriteComm(std::string("\x1B@\0", 3)));
    ASSERT_TRUE(eventually([&] { return port.WriteIsComplete(); }));
    EXPECT_TRUE(printer.waitForReceived(3, kWaitMs));
    EXPECT_EQ(printer.received(), std::string("\x1B@\0", 3));
    EXPECT_TRUE(port.WriteComm("")); // nothing to send is done at once
    EXPECT_TRUE(port.WriteIsComplete());
    EXPECT_TRUE(port.PurgeComm());
}

// Nobody works the other side of COM4's pty: a printer that has stopped reading.
TEST_F(SerialWrite, AWriteThePrinterDoesNotTakeEndsAtItsTimeOutAsAFailure) {
    testsupport::PtyPair stalled;
    home.write("devices.ini", "[Devices]\nCOM4=" + stalled.slavePath() + "\n");
    clsRS232 com4;
    ASSERT_TRUE(com4.OpenComm("COM4"));
    com4.WriteTotalTimeoutMultiplier(0);
    com4.WriteTotalTimeoutConstant(300);
    ASSERT_TRUE(com4.SetCommTimeouts());

    ASSERT_TRUE(com4.WriteComm(std::string(1 << 20, 'x')));
    EXPECT_FALSE(com4.WriteIsComplete());
    EXPECT_FALSE(com4.WriteFailed());
    ASSERT_TRUE(eventually([&] { return com4.WriteIsComplete(); }));
    EXPECT_TRUE(com4.WriteFailed());
    EXPECT_EQ(com4.LastError(), "Write Error: 121");

    // Reported once: the next look finds no write outstanding and nothing wrong.
    EXPECT_TRUE(com4.WriteIsComplete());
    EXPECT_FALSE(com4.WriteFailed());
    EXPECT_EQ(com4.LastError(), "");
}

TEST_F(SerialWrite, AParallelDeviceThatRefusesTheWriteFailsItsStart) {
    home.write("devices.ini", "[Devices]\nLPT2=" + testsupport::fullDevice(home.path()) + "\n");
    clsLPT lpt;
    ASSERT_TRUE(lpt.OpenComm("LPT2"));
    EXPECT_FALSE(lpt.WriteComm("abc"));
    EXPECT_EQ(lpt.LastError(), "Start Write Error: " + std::to_string(platform::kErrorDiskFull));
    EXPECT_TRUE(lpt.WriteIsComplete());
    EXPECT_FALSE(lpt.WriteFailed());
}
