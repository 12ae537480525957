/*
 * Tests the read cycle of clsUSB over a FakeUsb: the sizes the reader asks for, the acknowledge
 * under STOP_R_CONTINUE, failed reads, partly collected and re-armed cycles, cancel, stop code one
 * through PollDev, empty cycles, shutdown of a running reader and write errors. A queueRead entry
 * holds a text, then optionally an error code and a silence in milliseconds before that read
 * returns. readSizes records the size of each request the reader made.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/win_error.h"
#include "tests/usb/usb_port_fixture.h"

namespace {

// With block 0, each request asks for one byte, five in all. With wanted 5000 and block 2000, each
// request is capped at 1024, so four of 1024 leave 904. With wanted 10 and block 4, the requests
// are 4, 4 and then only the 2 still wanted. Under a large-read rule the single request is 512
// however little is wanted, and the fake answers it with all the queued bytes.
TEST_F(UsbPortTest, RequestSizesFollowBlockWantedAndLargeReadRule) {
    const struct {
        const char* name;
        UsbSettings settings;
        const char* key;
        int32_t wanted, block;
        std::vector<int> sizes;
    } cases[] = {
        {"block 0 reads one byte at a time", UsbSettings::printerUtility(), "USB, N", 5, 0,
         {1, 1, 1, 1, 1}},
        {"never above the buffer", UsbSettings::printerUtility(), "USB, N", 5000, 2000,
         {1024, 1024, 1024, 1024, 904}},
        {"no more than is still wanted", UsbSettings::printerUtility(), "USB, N", 10, 4, {4, 4, 2}},
        {"printer class under the utility's large-read rule", UsbSettings::printerUtility(),
         "USB, P", 5, 0, {512}},
        {"every interface under the download tool's", UsbSettings::downloadTool(), "USB, N", 5,
         2000, {512}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeUsb devices;
        devices.addInterface(devicePath("vid_1f7e&pid_0001"));
        UsbSettings settings = c.settings;
        settings.backendFactory = devices.factory();
        clsUSB port(settings);
        ASSERT_TRUE(port.OpenComm(c.key));
        const std::string data(static_cast<size_t>(c.wanted), 'd');
        devices.queueRead({data});
        EXPECT_EQ(readCycle(port, c.wanted, c.block, STOP_R_NUM), data);
        EXPECT_TRUE(waitUntil([&] { return port.ReadStopped(); }));
        EXPECT_EQ(devices.readSizes(), c.sizes);
    }
}

// Under STOP_R_CONTINUE, a read that stays silent past 3000 ms of fake time ends the cycle with
// the acknowledge as its data, and the queued "Z" is never taken. A 2000 ms silence lets the
// reader ask again and get "Z". STOP_R_NUM keeps waiting for data instead.
TEST_F(UsbPortTest, SilentPrinterUnderContinueGetsOneAcknowledge) {
    const struct {
        const char* name;
        int32_t code;
        int64_t silentMs;
        std::string expected;
    } cases[] = {
        {"continue, silent for over 3000 ms", STOP_R_CONTINUE, 3001, "\x06"},
        {"continue, a shorter silence", STOP_R_CONTINUE, 2000, "Z"},
        {"count, however long the silence", STOP_R_NUM, 5000, "Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeUsb devices;
        devices.useClock(&time.clock);
        devices.addInterface(devicePath("vid_1f7e&pid_0001"));
        UsbSettings settings = UsbSettings::printerUtility();
        settings.backendFactory = devices.factory();
        clsUSB port(settings);
        ASSERT_TRUE(port.OpenComm("USB, N"));
        devices.queueRead({"", 0, c.silentMs});
        devices.queueRead({"Z"});
        EXPECT_EQ(readCycle(port, 1, 1, c.code), c.expected);
        EXPECT_TRUE(waitUntil([&] { return port.ReadStopped(); }));
        EXPECT_EQ(port.GetReadData(), "");
    }
}

// The failed second read still completes the cycle with the 2 bytes already received. Its text is
// the reader's, so mstrUSBError stays empty while LastError returns it. The next cycle asks for
// only 3 of the old 5, reads again and clears that text.
TEST_F(UsbPortTest, FailedReadCompletesTheCycleAndTheNextCycleReadsAgain) {
    auto port = openPort("USB, N");
    usb.queueRead({"ab"});
    usb.queueRead({"", platform::kErrorDeviceNotConnected});
    port->ReadCount(5);
    port->BlockCount(5);
    ASSERT_TRUE(port->ReadComm(STOP_R_NUM));
    ASSERT_TRUE(waitUntil([&] { return port->ReadIsComplete(); }));
    EXPECT_TRUE(port->ReadStopped());
    EXPECT_EQ(port->mstrUSBError, "");
    EXPECT_EQ(port->LastError(), "Read Error 1167");
    EXPECT_EQ(port->GetReadData(), "ab");
    EXPECT_EQ(port->ReadCount(), 0); // the failed cycle is over

    // A cycle that wants no more than the failed one still reads.
    usb.queueRead({"xyz"});
    EXPECT_EQ(readCycle(*port, 3, 3, STOP_R_NUM), "xyz");
    EXPECT_EQ(port->LastError(), "");
}

// A block of 2 of the 4 wanted completes the block but not the cycle. Re-arming keeps the count at
// 4 and the uncollected bytes. Then "c" and a NUL byte, which counts as data, make up the 4; after
// that, ReadComm leaves the complete cycle alone and both counts drop to 0.
TEST_F(UsbPortTest, CycleKeepsUncollectedDataAndEndsWhenTheCountIsCollected) {
    auto port = openPort("USB, N");
    port->ReadCount(4);
    port->BlockCount(4);
    ASSERT_TRUE(port->ReadComm(STOP_R_NUM));
    usb.queueRead({"ab"});
    ASSERT_TRUE(waitUntil([&] { return port->BlockIsComplete(); }));
    EXPECT_FALSE(port->ReadIsComplete());

    // Arming again with data short of the count keeps the data, and still reports it.
    EXPECT_TRUE(port->ReadComm(STOP_R_NUM));
    EXPECT_TRUE(port->DataAvailable());
    EXPECT_EQ(port->GetReadData(), "ab");
    EXPECT_EQ(port->ReadCount(), 4);
    usb.queueRead({"c"});
    ASSERT_TRUE(waitUntil([&] { return port->BlockIsComplete(); }));
    EXPECT_EQ(port->GetReadData(), "c");
    EXPECT_EQ(port->ReadCount(), 4);

    usb.queueRead({std::string("\0", 1)});
    ASSERT_TRUE(waitUntil([&] { return port->ReadIsComplete(); }));
    EXPECT_TRUE(port->ReadComm(STOP_R_NUM)); // complete and uncollected: nothing changes
    EXPECT_EQ(port->GetReadData(), std::string("\0", 1));
    EXPECT_EQ(port->ReadCount(), 0);
    EXPECT_EQ(port->BlockCount(), 0);
    EXPECT_TRUE(waitUntil([&] { return port->ReadStopped(); }));
}

// After 4 of the 10 bytes are collected, the reader is re-armed for 6, and the next block counts
// against the new 6. The 2 bytes of "ef" leave the cycle running, 4 more complete it, and only the
// bytes received since the collection are returned.
TEST_F(UsbPortTest, RearmedReaderCountsTheNextBlockAsTheFirstOfTheNewCount) {
    auto port = openPort("USB, P"); // the utility's large-read rule: re-arm requests
    port->ReadCount(10);
    port->BlockCount(10);
    ASSERT_TRUE(port->ReadComm(STOP_R_NUM));
    usb.queueRead({"abcd"});
    ASSERT_TRUE(waitUntil([&] { return port->BlockIsComplete(); }));
    EXPECT_EQ(port->GetReadData(), "abcd");

    port->ReadCount(6);
    port->BlockCount(6);
    ASSERT_TRUE(port->ReadComm(STOP_R_NUM));
    EXPECT_EQ(port->ReadPending(), 2);
    usb.queueRead({"ef"});
    ASSERT_TRUE(waitUntil([&] { return port->BlockIsComplete(); }));
    EXPECT_EQ(port->ReadPending(), 1);
    EXPECT_FALSE(port->ReadStopped()); // 2 of the new 6, not 6 of the old 10
    usb.queueRead({"ghij"});
    ASSERT_TRUE(waitUntil([&] { return port->ReadIsComplete(); }));
    EXPECT_TRUE(waitUntil([&] { return port->ReadStopped(); }));
    EXPECT_EQ(port->GetReadData(), "efghij");
}

// Under both interface classes, 17 of 20 bytes leave the reader waiting for more. CancelRead stops
// it at once without error text, and the fresh read pipe serves the next cycle.
TEST_F(UsbPortTest, CancelEndsAReadThatWaitsForMoreAndThePortReadsAgain) {
    for (const char* key : {"USB, P", "USB, N"}) {
        SCOPED_TRACE(key);
        testsupport::FakeUsb devices;
        devices.addInterface(devicePath("vid_1f7e&pid_0001"));
        UsbSettings settings = UsbSettings::printerUtility();
        settings.backendFactory = devices.factory();
        clsUSB port(settings);
        ASSERT_TRUE(port.OpenComm(key)) << port.LastError();
        port.ReadCount(20);
        port.BlockCount(20);
        ASSERT_TRUE(port.ReadComm(STOP_R_NUM));
        devices.queueRead({"ABCDEFGHIJKLMNOPQ"}); // 17 of the 20
        ASSERT_TRUE(waitUntil([&] { return port.BlockIsComplete(); }));
        EXPECT_EQ(port.GetReadData(), "ABCDEFGHIJKLMNOPQ");
        ASSERT_FALSE(port.ReadStopped());

        port.CancelRead();
        EXPECT_TRUE(port.ReadStopped()) << "the port is free at once";
        EXPECT_EQ(port.LastError(), "");

        devices.queueRead({"xyz"});
        EXPECT_EQ(readCycle(port, 3, 3, STOP_R_NUM), "xyz");
        EXPECT_TRUE(port.CloseComm()) << port.LastError();
    }
}

// PollDev arms the reader with STOP_R, which ends after one block of BlockCount bytes: 4 of the 6
// queued, from a single request, even though 100 are wanted.
TEST_F(UsbPortTest, StopCodeOneEndsAfterOneBlock) {
    auto port = openPort("USB, N");
    usb.queueRead({"abcdef"});
    port->ReadCount(100);
    port->BlockCount(4);
    ASSERT_TRUE(port->PollDev());
    ASSERT_TRUE(waitUntil([&] { return port->ReadStopped(); }));
    EXPECT_EQ(port->GetReadData(), "abcd");
    EXPECT_EQ(usb.readSizes().size(), 1u);
}

TEST_F(UsbPortTest, CycleWantingNothingStopsWithoutReading) {
    auto port = openPort("USB, N");
    port->ReadCount(0);
    port->BlockCount(0);
    ASSERT_TRUE(port->ReadComm(STOP_R_NUM));
    EXPECT_FALSE(port->ReadStopped()); // the reader's run begins after ReadComm has returned
    EXPECT_TRUE(waitUntil([&] { return port->ReadStopped(); }));
    EXPECT_TRUE(usb.readSizes().empty());
}

// With no reader running, ReadShutdown succeeds and sends nothing. With a reader waiting on a
// silent device, it writes the shown bytes and advances fake time by at least kShutdownWaitMs. It
// then fails with the shutdown text and leaves the stop code at STOP_R_FORCE, so a later answer
// still ends the reader.
TEST_F(UsbPortTest, ShutdownOfASilentRunningReaderGivesUpAfterItsWait) {
    auto port = openPort("USB, N");
    EXPECT_TRUE(port->ReadShutdown(STOP_R_FORCE)); // idle: nothing to stop, nothing sent
    EXPECT_TRUE(usb.writes().empty());

    port->ReadCount(1);
    port->BlockCount(1);
    ASSERT_TRUE(port->ReadComm(STOP_R_NUM));
    const int64_t before = time.clock.nowMs();
    EXPECT_FALSE(port->ReadShutdown(STOP_R_FORCE));
    EXPECT_GE(time.clock.nowMs() - before, clsUSB::kShutdownWaitMs);
    EXPECT_EQ(port->LastError(), "USB ShutDown Error");
    EXPECT_EQ(usb.writes(), std::vector<std::string>{"\x1d\x04\x01"});
    EXPECT_EQ(port->StopRead(), STOP_R_FORCE);

    // The printer answers late: the block is delivered and the reader stops.
    usb.queueRead({"\x06"});
    EXPECT_TRUE(waitUntil([&] { return port->ReadStopped(); }));
    EXPECT_EQ(port->GetReadData(), "\x06");
}

// Before OpenComm no write pipe exists, which gives the invalid-handle code 6. An empty line
// throws the subscript error that the catch turns into text. Embedded NUL bytes are written whole.
// WriteIsComplete holds even after a timed-out write, because WriteComm sets it first.
TEST_F(UsbPortTest, WriteFailuresNameTheirCause) {
    const std::string path = devicePath("vid_1f7e&pid_0001");
    usb.addInterface(path);
    auto port = makePort();
    EXPECT_FALSE(port->WriteComm("x"));
    EXPECT_EQ(port->LastError(), "Invalid Write 6");

    ASSERT_TRUE(port->OpenComm("USB, N"));
    EXPECT_FALSE(port->WriteComm(""));
    EXPECT_EQ(port->LastError(), "clsUSB WriteComm Error: 9 Subscript out of range");

    EXPECT_TRUE(port->WriteComm(std::string("a\0b", 3)));
    EXPECT_EQ(usb.writes(), std::vector<std::string>{std::string("a\0b", 3)});

    usb.failWrites(platform::kErrorSemTimeout); // the time ran out with bytes still unsent
    EXPECT_FALSE(port->WriteComm("abc"));
    EXPECT_EQ(port->LastError(), "Invalid Write 121");
    EXPECT_TRUE(port->WriteIsComplete());
}

} // namespace
