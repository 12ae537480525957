/*
 * Tests UsbPrinterClassBackend, which lists device nodes matching a glob as USB interface paths
 * and opens an interface's write pipe (PIPE01) and read pipe (PIPE00) on the same node. Listing
 * reads ids from a sysfs-like tree in a temporary folder. The pipe tests use a pseudo-terminal
 * slave as the node, so the test reads and writes its master side. The first value of the timing
 * pair is the idle time a read waits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "platform/dispatcher.h"
#include "platform/usb_printer_class_backend.h"
#include "platform/win_error.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::UsbPrinterClassBackend;
using testsupport::PtyPair;
using testsupport::TempFolder;

const std::string kGuid = "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

// lp0 takes its ids and serial from sys, with the space and the # of "A1 #7" each turned into _.
// lp1 has no sysfs entries, so it gets zero ids and its node name in place of a serial. Asking
// past the last node fails with kErrorNoMoreItems, which clsUSB reports as "EnumDevError: 259".
TEST(UsbPrinterClassBackend, ListsNodesWithSysfsIdsAndEndsWith259) {
    TempFolder folder;
    folder.write("dev/lp0", "");
    folder.write("dev/lp1", "");
    folder.write("sys/lp0/idVendor", "1f7e\n");
    folder.write("sys/lp0/idProduct", "0420\n");
    folder.write("sys/lp0/serial", "A1 #7\n");
    std::filesystem::create_directories(folder.file("sys/lp0/device"));

    UsbPrinterClassBackend backend(folder.file("dev/lp*"), {}, folder.file("sys"));
    const platform::UsbInterfaceList list = backend.interfaces();
    std::string path;
    ASSERT_TRUE(list.path(0, path));
    EXPECT_EQ(path, "\\\\?\\usb#vid_1f7e&pid_0420#A1__7#" + kGuid);
    ASSERT_TRUE(list.path(1, path));
    EXPECT_EQ(path, "\\\\?\\usb#vid_0000&pid_0000#lp1#" + kGuid);
    EXPECT_FALSE(list.path(2, path));
    EXPECT_EQ(platform::lastError(), platform::kErrorNoMoreItems);
}

TEST(UsbPrinterClassBackend, NoNodesEndsAtOnce) {
    TempFolder folder;
    UsbPrinterClassBackend backend(folder.file("lp*"));
    std::string path;
    EXPECT_FALSE(backend.interfaces().path(0, path));
    EXPECT_EQ(platform::lastError(), platform::kErrorNoMoreItems);
}

class UsbPrinterClassPipes : public ::testing::Test {
protected:
    UsbPrinterClassPipes() : backend(pty.slavePath(), {200, 200}) {
        std::string path;
        EXPECT_TRUE(backend.interfaces().path(0, path));
        devicePath = path;
    }

    PtyPair pty;
    UsbPrinterClassBackend backend;
    std::string devicePath;
};

// A read returns at most the buffer size: 4 of the 6 bytes first, then the remaining 2.
TEST_F(UsbPrinterClassPipes, BothPipesReachTheOneNode) {
    auto writePipe = backend.openPipe(devicePath + "\\PIPE01");
    auto readPipe = backend.openPipe(devicePath + "\\PIPE00");
    ASSERT_TRUE(writePipe && readPipe);

    EXPECT_TRUE(writePipe->write(std::string("\x1d\x04\x01\x00", 4)));
    EXPECT_EQ(pty.readMaster(2000, 4), std::string("\x1d\x04\x01\x00", 4));

    pty.writeMaster("abcdef");
    char buffer[16];
    ASSERT_EQ(readPipe->read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    ASSERT_EQ(readPipe->read(buffer, 16), 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
}

// With the fixture's 200 ms idle time, a silent device ends the read with 0 bytes rather than an
// error.
TEST_F(UsbPrinterClassPipes, SilentDeviceGivesAnEmptyReadAfterTheIdleTime) {
    auto readPipe = backend.openPipe(devicePath + "\\PIPE00");
    ASSERT_TRUE(readPipe);
    char buffer[4];
    EXPECT_EQ(readPipe->read(buffer, 4), 0);
}

TEST_F(UsbPrinterClassPipes, ANodeWhosePrinterWentEndsAReadWith1167) {
    // Long idle time: a read that treated the hang-up as "nothing came" would return at once,
    // empty, over and over.
    UsbPrinterClassBackend patient(pty.slavePath(), {60'000, 200});
    auto readPipe = patient.openPipe(devicePath + "\\PIPE00");
    ASSERT_TRUE(readPipe);
    // Closing the master hangs up the node, and the read fails with -1 and
    // kErrorDeviceNotConnected, the code behind clsUSB's "Read Error 1167".
    pty.closeMaster();
    char buffer[4];
    EXPECT_EQ(readPipe->read(buffer, 4), -1);
    EXPECT_EQ(platform::lastError(), platform::kErrorDeviceNotConnected);
}

TEST_F(UsbPrinterClassPipes, CancelEndsABlockedReadWith995) {
    UsbPrinterClassBackend patient(pty.slavePath(), {60'000, 200});
    auto readPipe = patient.openPipe(devicePath + "\\PIPE00");
    ASSERT_TRUE(readPipe);
    auto reading = std::async(std::launch::async, [&] {
        char buffer[4];
        const int got = readPipe->read(buffer, 4);
        return std::make_pair(got, platform::lastError());
    });
    // The 50 ms timeout shows that the read is blocked before cancel is called from this thread.
    EXPECT_EQ(reading.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    readPipe->cancel();
    const auto [got, code] = reading.get();
    EXPECT_EQ(got, -1);
    EXPECT_EQ(code, platform::kErrorOperationAborted);
}

// Four MiB written into a pseudo-terminal that nobody reads fills it. The write fails with
// kErrorSemTimeout, and the task posted beforehand has run in the meantime.
TEST_F(UsbPrinterClassPipes, AWriteWaitsForRoomServingOtherWorkAndFailsWith121WhenTimeRunsOut) {
    auto writePipe = backend.openPipe(devicePath + "\\PIPE01");
    ASSERT_TRUE(writePipe);
    bool served = false; // other ports' work goes on while the write waits
    platform::dispatcher().post([&] { served = true; });
    EXPECT_FALSE(writePipe->write(std::string(4 << 20, 'x'))); // nobody drains the master
    EXPECT_EQ(platform::lastError(), platform::kErrorSemTimeout);
    EXPECT_TRUE(served);
}

// Only the two pipe suffixes on a listed interface path name a pipe. The bare path, PIPE02 and an
// unlisted interface each give null with kErrorFileNotFound.
TEST_F(UsbPrinterClassPipes, NamesThatNameNoPipeAreNotFound) {
    for (const std::string& name : {devicePath, devicePath + "\\PIPE02",
                                    std::string("\\\\?\\usb#vid_0000&pid_0000#other#") + kGuid +
                                        "\\PIPE01"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(backend.openPipe(name), nullptr);
        EXPECT_EQ(platform::lastError(), platform::kErrorFileNotFound);
    }
}

} // namespace
