#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/comm_device.h"
#include "platform/dispatcher.h"
#include "platform/serial_line.h"
#include "platform/win_error.h"
#include "tests/support/full_device.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

using platform::CommDevice;
using platform::CommTimeouts;
using platform::DcbRecord;

namespace {

constexpr int kWaitMs = 10000; // only catches a hang
constexpr uint32_t kAll = CommTimeouts::kMaxDword;

bool eventually(const std::function<bool()>& done) { return platform::dispatcher().waitFor(kWaitMs, done); }

// A pty whose slave is COM3 in the devices.ini of a program folder of the test's own.
class CommDeviceTest : public ::testing::Test {
protected:
    CommDeviceTest() {
        home.write("devices.ini", "[Devices]\nCOM3=" + pty.slavePath() + "\nCOM4=" + home.file("none") + "\n");
    }

    void SetUp() override {
        ASSERT_TRUE(device.open("COM3"));
    }

    // A second descriptor on the slave, to look at the terminal the way the kernel holds it.
    int slaveView() {
        if (view_ < 0)
            view_ = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        return view_;
    }
    ~CommDeviceTest() override {
        if (view_ >= 0)
            ::close(view_);
    }

    // Waits until the slave holds `n` received bytes not yet read.
    bool inputHolds(int n) {
        return eventually([&] {
            int queued = 0;
            return ::ioctl(slaveView(), FIONREAD, &queued) == 0 && queued >= n;
        });
    }

    bool readDone() { return eventually([&] { return device.isDone(CommDevice::Operation::Read); }); }

    testsupport::TempFolder home;
    testsupport::ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
    testsupport::PtyPair pty;
    CommDevice device;

private:
    int view_ = -1;
};

} // namespace

TEST_F(CommDeviceTest, OpenIsExclusiveAndNamesComeFromTheDeviceMap) {
    CommDevice second;
    EXPECT_FALSE(second.open("COM3"));
    EXPECT_EQ(platform::lastError(), platform::kErrorAccessDenied);
    EXPECT_FALSE(second.open(pty.slavePath())); // the same node under its own name
    EXPECT_EQ(platform::lastError(), platform::kErrorAccessDenied);
    EXPECT_FALSE(second.open("COM4"));
    EXPECT_EQ(platform::lastError(), platform::kErrorFileNotFound);

    EXPECT_TRUE(device.close());
    EXPECT_TRUE(device.close()); // nothing left to close
    EXPECT_TRUE(second.open("com3"));
}

TEST_F(CommDeviceTest, ReadBytesAreTakenOnceAsTheyArriveAndTheReadFinishesWithTheWantedCount) {
    ASSERT_TRUE(device.setTimeouts({kAll, 1, 3000, 100, 3000}));
    std::vector<uint8_t> buffer(8);
    uint32_t atOnce = 99;
    ASSERT_FALSE(device.startRead({buffer.data(), 4}, atOnce));
    EXPECT_EQ(platform::lastError(), platform::kErrorIoPending);
    EXPECT_EQ(atOnce, 0u);
    CommDevice::Arrival arrival = device.takeArrived();
    EXPECT_EQ(arrival.count, 0u);
    EXPECT_FALSE(arrival.finished);

    uint32_t unused = 0;
    EXPECT_FALSE(device.startRead({buffer.data(), 4}, unused)); // not while it runs
    EXPECT_EQ(platform::lastError(), platform::kErrorInvalidParameter);

    // Part of the wanted bytes: taken while the read still runs.
    pty.writeMaster(std::string("a\0", 2));
    ASSERT_TRUE(eventually([&] { return (arrival = device.takeArrived()).count != 0; }));
    const uint32_t arrived = arrival.count;
    EXPECT_EQ(arrival.offset, 0u);
    EXPECT_FALSE(arrival.finished);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + arrived), std::string("a\0", 2).substr(0, arrived));
    EXPECT_FALSE(device.isDone(CommDevice::Operation::Read));
    const uint32_t first = arrived;

    pty.writeMaster("defg");
    ASSERT_TRUE(readDone());
    arrival = device.takeArrived();
    EXPECT_EQ(arrival.count, 4u - first);
    EXPECT_EQ(arrival.offset, first);
    EXPECT_TRUE(arrival.finished);
    EXPECT_EQ(device.takeArrived().count, 0u); // taken once
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 4), std::string("a\0de", 4));

    // The rest: at once when it is already there, else shortly.
    device.startRead({buffer.data(), 2}, unused);
    ASSERT_TRUE(readDone());
    arrival = device.takeArrived();
    EXPECT_EQ(arrival.count, 2u);
    EXPECT_EQ(arrival.offset, 0u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 2), "fg");
    EXPECT_EQ(device.readRequests(), 2u); // the refused one is no request
    EXPECT_EQ(device.lastReadRequestSize(), 2u);
}

TEST_F(CommDeviceTest, ReadTimeOutsEndAReadWithWhatCame) {
    std::vector<uint8_t> buffer(10);
    uint32_t atOnce = 0;

    // Nothing there and "return at once": finished at once with no byte.
    ASSERT_TRUE(device.setTimeouts({kAll, 0, 0, 0, 0}));
    EXPECT_TRUE(device.startRead({buffer.data(), 10}, atOnce));
    EXPECT_EQ(platform::lastError(), platform::kErrorSuccess);
    EXPECT_EQ(atOnce, 0u);

    // Three bytes there, ten asked for: the total time-out ends the read with the three.
    ASSERT_TRUE(device.setTimeouts({kAll, 0, 50, 0, 0}));
    pty.writeMaster("xyz");
    ASSERT_TRUE(inputHolds(3));
    EXPECT_FALSE(device.startRead({buffer.data(), 10}, atOnce));
    ASSERT_TRUE(readDone());
    EXPECT_EQ(device.takeArrived().count, 3u);

    // A request of nothing finishes at once.
    EXPECT_TRUE(device.startRead({buffer.data(), 0}, atOnce));
    EXPECT_EQ(atOnce, 0u);
}

TEST_F(CommDeviceTest, CloseCancelsWhatIsOutstanding) {
    ASSERT_TRUE(device.setTimeouts({kAll, 1, 3000, 100, 3000}));
    ASSERT_TRUE(device.setEventMask(CommDevice::kEvDsr));
    std::vector<uint8_t> buffer(4);
    uint32_t unused = 0;
    ASSERT_FALSE(device.startRead({buffer.data(), 4}, unused));
    ASSERT_FALSE(device.startEventWait()); // a pty's lines never change: it waits
    EXPECT_EQ(platform::lastError(), platform::kErrorIoPending);
    EXPECT_FALSE(device.isDone(CommDevice::Operation::Event));
    EXPECT_EQ(platform::lastError(), platform::kWaitTimeout);

    EXPECT_TRUE(device.close());
    EXPECT_TRUE(device.isDone(CommDevice::Operation::Read));
    EXPECT_TRUE(device.isDone(CommDevice::Operation::Event));
    EXPECT_FALSE(device.startRead({buffer.data(), 4}, unused));
    EXPECT_EQ(platform::lastError(), platform::kErrorInvalidHandle);
    EXPECT_TRUE(device.open("COM3"));
}

TEST_F(CommDeviceTest, WritesFinishOnceTheirBytesHaveLeft) {
    // A pseudo-terminal hands what it takes to the other side at once: a write it takes whole
    // has left when it starts.
    const std::string bytes = std::string("hello\0world", 11);
    ASSERT_TRUE(device.startWrite(bytes));
    EXPECT_TRUE(device.isDone(CommDevice::Operation::Write));
    uint32_t written = 0;
    EXPECT_TRUE(device.writeResult(written));
    EXPECT_EQ(written, bytes.size());
    EXPECT_EQ(pty.readMaster(kWaitMs, bytes.size()), bytes);
    EXPECT_TRUE(device.startWrite("")); // nothing to send: done at once
    EXPECT_TRUE(device.writeResult(written));
    EXPECT_EQ(written, 0u);

    // Output gated by DSR, on a device that has no DSR line: nothing holds the bytes back, and
    // the write is not cut into pieces that each wait for a look at the line.
    DcbRecord record;
    ASSERT_TRUE(device.getState(record));
    record.setU32(DcbRecord::kBaudRate, 9600);
    record.setU8(DcbRecord::kByteSize, 8);
    record.setU8(DcbRecord::kStopBits, DcbRecord::kOneStopBit);
    record.setFlag(DcbRecord::kOutxDsrFlow, true);
    ASSERT_TRUE(device.setState(record));
    const std::string block(1000, 'b');
    ASSERT_TRUE(device.startWrite(block));
    EXPECT_TRUE(device.writeResult(written));
    EXPECT_EQ(written, block.size());
    EXPECT_EQ(pty.readMaster(kWaitMs, block.size()), block);
}

TEST_F(CommDeviceTest, AWriteTheOtherSideDoesNotTakeFailsAtItsTimeOutWithTheCountThatWent) {
    ASSERT_TRUE(device.setTimeouts({kAll, 1, 3000, 0, 100}));
    const std::string lots(1 << 20, 'x'); // far more than a pty holds while nobody reads it
    ASSERT_FALSE(device.startWrite(lots));
    uint32_t written = 0;
    EXPECT_FALSE(device.writeResult(written)); // still running
    EXPECT_EQ(platform::lastError(), platform::kErrorIoIncomplete);

    ASSERT_TRUE(eventually([&] { return device.isDone(CommDevice::Operation::Write); }));
    EXPECT_FALSE(device.writeResult(written));
    EXPECT_EQ(platform::lastError(), platform::kErrorSemTimeout);
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, lots.size());
    EXPECT_EQ(pty.readMaster(200).size(), written); // what went is what the other side holds
}

TEST(CommDeviceWrite, ADeviceThatRefusesTheFirstBytesFailsTheStartWithItsCode) {
    testsupport::TempFolder folder;
    CommDevice full;
    ASSERT_TRUE(full.open(testsupport::fullDevice(folder.path())));
    EXPECT_FALSE(full.startWrite("abc"));
    EXPECT_EQ(platform::lastError(), platform::kErrorDiskFull);
    EXPECT_TRUE(full.isDone(CommDevice::Operation::Write)); // nothing is left running
    EXPECT_TRUE(full.close());
}

TEST_F(CommDeviceTest, PurgeDropsUnreadInputAndKeepsWhatThePeerHasNotRead) {
    pty.writeMaster("abc");
    ASSERT_TRUE(inputHolds(3));
    EXPECT_TRUE(device.purge(CommDevice::kPurgeRxClear));
    int queued = -1;
    ASSERT_EQ(::ioctl(slaveView(), FIONREAD, &queued), 0);
    EXPECT_EQ(queued, 0);

    device.startWrite("0123456789");
    ASSERT_TRUE(eventually([&] { return device.isDone(CommDevice::Operation::Write); }));
    EXPECT_TRUE(device.purge(CommDevice::kPurgeTxClear | CommDevice::kPurgeRxClear));
    EXPECT_EQ(pty.readMaster(kWaitMs, 10), "0123456789");

    EXPECT_FALSE(device.purge(1)); // aborting is not offered
    EXPECT_EQ(platform::lastError(), platform::kErrorInvalidParameter);
}

TEST_F(CommDeviceTest, StateGoesToTheTerminalAndComesBack) {
    DcbRecord record;
    ASSERT_TRUE(device.getState(record));
    EXPECT_TRUE(record.flag(DcbRecord::kBinary));

    record.setU32(DcbRecord::kBaudRate, 250000);
    record.setU8(DcbRecord::kByteSize, 8);
    record.setU8(DcbRecord::kStopBits, DcbRecord::kTwoStopBits);
    record.setFlag(DcbRecord::kOutxCtsFlow, true);
    record.setFlag(DcbRecord::kOutX, true);
    record.setU8(DcbRecord::kXoffChar, 0x23);
    record.setU16(DcbRecord::kXonLim, 300);
    ASSERT_TRUE(device.setState(record));

    platform::serial_line::LineSettings line;
    ASSERT_EQ(platform::serial_line::readSettings(slaveView(), line), 0);
    EXPECT_EQ(line.baudRate, 250000u);
    EXPECT_TRUE(line.twoStopBits);
    EXPECT_TRUE(line.rtsCtsFlow);
    EXPECT_TRUE(line.xonXoffOut);
    EXPECT_EQ(line.xoffChar, 0x23);

    DcbRecord back;
    ASSERT_TRUE(device.getState(back));
    EXPECT_EQ(back.bytes(), record.bytes());

    // Changed behind the device's back: the record follows the terminal. (A pty always keeps
    // 8 bits without parity, so those are left as they are.)
    line.baudRate = 9600;
    ASSERT_EQ(platform::serial_line::applySettings(slaveView(), line), 0);
    ASSERT_TRUE(device.getState(back));
    EXPECT_EQ(back.u32(DcbRecord::kBaudRate), 9600u);
    EXPECT_EQ(back.u16(DcbRecord::kXonLim), 300);

    record.setU8(DcbRecord::kByteSize, 9);
    EXPECT_FALSE(device.setState(record));
    EXPECT_EQ(platform::lastError(), platform::kErrorInvalidParameter);
}

TEST_F(CommDeviceTest, APtyHasNoModemLinesAndOnlyLineEventsAreWatched) {
    uint32_t bits = 0;
    EXPECT_FALSE(device.modemStatus(bits));
    EXPECT_EQ(platform::lastError(), platform::kErrorInvalidParameter);
    EXPECT_TRUE(device.setup(1024, 1024));

    EXPECT_FALSE(device.setEventMask(0x01)); // received characters are the reads' business
    EXPECT_EQ(platform::lastError(), platform::kErrorInvalidParameter);
    EXPECT_FALSE(device.startEventWait()); // no mask set
    EXPECT_EQ(platform::lastError(), platform::kErrorInvalidParameter);

    CommDevice notATerminal;
    ASSERT_TRUE(notATerminal.open(home.write("plain", "")));
    EXPECT_FALSE(notATerminal.setup(1024, 1024));
    EXPECT_EQ(platform::lastError(), platform::kErrorInvalidParameter);
}

namespace {
// Counts the wake-ups the device hands to the main thread.
class CountingDispatcher : public platform::QueueDispatcher {
public:
    CountingDispatcher() : QueueDispatcher(platform::clock()) {}
    void post(std::function<void()> work) override {
        ++posts;
        QueueDispatcher::post(std::move(work));
    }
    std::atomic<int> posts{0};
};
} // namespace

TEST_F(CommDeviceTest, AFinishedOperationWakesTheMainThread) {
    device.close();
    CountingDispatcher counting;
    platform::setDispatcher(&counting);
    ASSERT_TRUE(device.open("COM3"));
    const std::string lots(1 << 20, 'x'); // more than a pty holds: the I/O thread finishes it
    ASSERT_FALSE(device.startWrite(lots));
    std::thread printer([&] { pty.readMaster(kWaitMs, lots.size()); });
    const bool woken = counting.waitFor(kWaitMs, [&] { return counting.posts > 0; });
    printer.join();
    device.close();
    platform::setDispatcher(nullptr);
    EXPECT_TRUE(woken);
}

TEST_F(CommDeviceTest, AReadThatWaitsForASilentPrinterCostsNoProcessorTime) {
    // The main thread's dispatcher waits for the bytes; the device's thread only keeps the time
    // to look at the node again. Neither may turn a silent wait into a busy one.
    const auto processCpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
    };
    std::vector<uint8_t> buffer(4);
    uint32_t got = 0;
    ASSERT_FALSE(device.startRead(buffer, got));
    ASSERT_EQ(platform::lastError(), platform::kErrorIoPending);
    const int64_t cpuBefore = processCpuMs();
    platform::dispatcher().waitFor(1500, nullptr);
    EXPECT_LT(processCpuMs() - cpuBefore, 300) << "waiting kept a thread busy";

    pty.writeMaster("wxyz");
    ASSERT_TRUE(readDone());
    const CommDevice::Arrival arrival = device.takeArrived();
    EXPECT_EQ(std::string(buffer.begin() + arrival.offset, buffer.begin() + arrival.offset + arrival.count), "wxyz");
}

TEST_F(CommDeviceTest, BytesTheDevicesThreadReadsWakeTheMainThreadAsTheyCome) {
    // The descriptor was ready, but the main thread's own look at the read took its bytes before
    // the readiness work ran: that work finds nothing, and the device's thread reads on. Each
    // of its reads must wake the main thread, which otherwise sleeps until the read's time-out.
    device.close();
    CountingDispatcher counting;
    platform::setDispatcher(&counting);
    ASSERT_TRUE(device.open("COM3"));
    CommTimeouts timeouts;
    timeouts.ReadTotalTimeoutConstant = 60000;
    ASSERT_TRUE(device.setTimeouts(timeouts));
    std::vector<uint8_t> buffer(8);
    uint32_t got = 0;
    ASSERT_FALSE(device.startRead(buffer, got));

    const auto postsWithin = [&](int ms, int atLeast) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (counting.posts < atLeast && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return counting.posts >= atLeast;
    };
    pty.writeMaster("ab");
    ASSERT_TRUE(postsWithin(kWaitMs, 1)); // the readiness work is queued
    EXPECT_FALSE(device.isDone(CommDevice::Operation::Read));
    EXPECT_EQ(device.takeArrived().count, 2u);
    counting.pump(); // the readiness work finds nothing
    const int before = counting.posts;

    pty.writeMaster("cd");
    const bool woken = postsWithin(2000, before + 1);
    EXPECT_TRUE(woken) << "the device's thread read without waking the main thread";
    uint32_t taken = 0;
    EXPECT_TRUE(counting.waitFor(kWaitMs, [&] { return (taken += device.takeArrived().count) == 2; }));
    device.close();
    platform::setDispatcher(nullptr);
}
