/*
 * Tests the lean USB module's OpenUSB, WriteUSB, CloseUSB and UsbModuleError. Most cases run
 * against a fake printer installed as the backend; one runs against a simulated printer on a pty,
 * reached through the printer class backend. Opening asks for the native interface class and opens
 * the write pipe, then the read pipe. Writes pass bytes through unchanged, and nothing is ever
 * read. A failure leaves no pipe alive and sets a message carrying the backend's error code, and a
 * later successful write clears it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dltool_lean/usb_module.h"
#include "platform/usb_printer_class_backend.h"
#include "platform/win_error.h"
#include "tests/dltool_lean/lean_fixture.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/pty_pair.h"

namespace {

using leantest::kPrinterPath;

// What a device node holds for its reader, waiting up to `ms` for the first byte.
std::string readNode(const std::string& path, int ms) {
    // Non-blocking and without a controlling terminal, so opening the pty slave neither hangs nor
    // becomes the test's terminal; a failed open gives an empty string.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return "";
    std::string bytes;
    pollfd ready{fd, POLLIN, 0};
    // After poll reports data, a single read of up to 64 bytes is taken; a timeout or a failed
    // read gives an empty string.
    if (::poll(&ready, 1, ms) == 1) {
        char buffer[64];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            bytes.assign(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}
using leantest::kReadPipe;
using leantest::kWritePipe;

// The module on an in-memory printer, with nothing of the rest of the tool.
class UsbModule : public ::testing::Test {
protected:
    UsbModule() {
        SetUsbModuleBackend(usb.factory());
        usb.addInterface(kPrinterPath);
    }
    ~UsbModule() override {
        // Closes any pipes a failing test left open before the real backend factory is put back.
        CloseUSB();
        SetUsbModuleBackend(platform::makeUsbBackend);
    }

    testsupport::FakeUsb usb;
};

TEST_F(UsbModule, OpensBothPipesOfTheFirstNativeInterfaceWritesAndNeverReads) {
    // With a second interface present, only one pair of pipes is opened, so only one interface is
    // used.
    usb.addInterface("\\\\?\\usb#vid_1f7e&pid_m430#7&2#{c12127c7-8258-4929-8574-4278b946cd69}");

    ASSERT_TRUE(OpenUSB()) << UsbModuleError();
    EXPECT_EQ(usb.classesAsked(), std::vector{platform::UsbInterfaceClass::Native});
    EXPECT_EQ(usb.pipesOpened(), (std::vector<std::string>{kWritePipe, kReadPipe}));

    // Bytes above 127 go out as they are: one byte per character.
    const std::string bytes("\x1D\x23\x01\x80\xFF\x00", 6);
    EXPECT_TRUE(WriteUSB(bytes));
    EXPECT_TRUE(CloseUSB());
    EXPECT_EQ(usb.writes(), std::vector{bytes});
    // readSizes stays empty because the module never reads the read pipe.
    EXPECT_TRUE(usb.readSizes().empty());
    EXPECT_EQ(usb.pipesAlive(), 0);
}

TEST_F(UsbModule, ClosingTwiceIsHarmlessAndAWriteAfterCloseFails) {
    ASSERT_TRUE(OpenUSB());
    EXPECT_TRUE(CloseUSB());
    // A second CloseUSB returns false, and a write after closing fails without reaching the fake.
    EXPECT_FALSE(CloseUSB());
    EXPECT_FALSE(WriteUSB("A"));
    EXPECT_EQ(UsbModuleError(), "Invalid Write 6");
    EXPECT_TRUE(usb.writes().empty());
}

TEST_F(UsbModule, OpeningAgainLetsGoOfThePipesOfTheEarlierOpen) {
    ASSERT_TRUE(OpenUSB());
    // Two opens leave two pipes alive, not four, so the second open released the first pair.
    ASSERT_TRUE(OpenUSB());
    EXPECT_EQ(usb.pipesAlive(), 2);
    CloseUSB();
    EXPECT_EQ(usb.pipesAlive(), 0);
}

TEST_F(UsbModule, AFailedOpenLeavesNothingOpenAndSaysWhy) {
    struct Case {
        const char* name;
        void (*arrange)(testsupport::FakeUsb&);
        const char* error;
    };
    // Each point of failure has its own message prefix carrying the backend's code: the listing,
    // the write-pipe open and the read-pipe open. Even when the read pipe fails after the write
    // pipe opened, no pipe is left alive.
    const std::vector<Case> cases = {
        {"no printer", [](testsupport::FakeUsb& usb) { usb.failList(platform::kErrorNoMoreItems); },
         "EnumDevError: 259"},
        {"write pipe refused", [](testsupport::FakeUsb& usb) { usb.failOpen(kWritePipe, platform::kErrorAccessDenied); },
         "Invalid Write Handle Error: 5"},
        {"read pipe refused", [](testsupport::FakeUsb& usb) { usb.failOpen(kReadPipe, platform::kErrorGenFailure); },
         "Invalid Read Handle Error: 31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake for each case, so a failure set up for one case does not carry into the
        // next.
        testsupport::FakeUsb printer;
        printer.addInterface(kPrinterPath);
        c.arrange(printer);
        SetUsbModuleBackend(printer.factory());

        EXPECT_FALSE(OpenUSB());
        EXPECT_EQ(UsbModuleError(), c.error);
        EXPECT_EQ(printer.pipesAlive(), 0);
        EXPECT_FALSE(WriteUSB("\x1D\xFF"));
        EXPECT_TRUE(printer.writes().empty());
    }
}

TEST_F(UsbModule, AWriteThePrinterDoesNotTakeFailsWithItsCode) {
    // failWrites makes writes fail with the given code; 0 lets them through again.
    usb.failWrites(platform::kErrorSemTimeout);
    ASSERT_TRUE(OpenUSB());
    EXPECT_FALSE(WriteUSB("ABC"));
    EXPECT_EQ(UsbModuleError(), "Invalid Write 121");
    // A later success clears the reason.
    usb.failWrites(0);
    EXPECT_TRUE(WriteUSB("ABC"));
    EXPECT_EQ(UsbModuleError(), "");
}

// The simulated printer on a pty that stands in for the printer's device node, through the
// machine's own node backend serving the native-driver interface.
TEST(UsbModuleOnADeviceNode, WritesReachThePrinterAndItsAnswersAreLeftUnread) {
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    // The simulator answers the three-byte request with one byte, which the module never reads.
    printer.addRule("\x1D\x49\x40", "\x27");
    printer.servePty(pty.masterFd());
    // The lambda captures the slave path by value and checks that the module asks for the native
    // class.
    SetUsbModuleBackend([path = pty.slavePath()](platform::UsbInterfaceClass interfaceClass) {
        EXPECT_EQ(interfaceClass, platform::UsbInterfaceClass::Native);
        return std::make_unique<platform::UsbPrinterClassBackend>(path);
    });

    ASSERT_TRUE(OpenUSB()) << UsbModuleError();
    EXPECT_TRUE(WriteUSB("\x1D\x49\x40"));
    EXPECT_TRUE(WriteUSB("Hello\n"));
    EXPECT_TRUE(CloseUSB());
    // Waits up to 5000 ms for 9 bytes: 3 from the request plus 6 from "Hello" and its newline.
    EXPECT_TRUE(printer.waitForReceived(9, 5000));
    EXPECT_EQ(printer.received(), "\x1D\x49\x40Hello\n");
    // The identity answer is still waiting on the node for whoever reads it next.
    EXPECT_EQ(readNode(pty.slavePath(), 5000), "\x27");

    // The simulator is stopped before the real backend factory returns.
    printer.stop();
    SetUsbModuleBackend(platform::makeUsbBackend);
}

} // namespace
