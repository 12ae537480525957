#include <gtest/gtest.h>

#include <string>

#include "ports/serial_port.h"
#include "tests/ports/pty_printer_fixture.h"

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
