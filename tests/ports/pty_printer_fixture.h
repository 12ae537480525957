#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/comm_device.h"
#include "platform/dispatcher.h"
#include "ports/port_interface.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

// A simulated printer on the far side of a pty whose slave is COM3 and LPT1 in the devices.ini
// of a program folder of the test's own.
class PtyPrinterFixture : public ::testing::Test {
protected:
    // Generous: it only catches a hang, never measures speed.
    static constexpr int kWaitMs = 10000;

    PtyPrinterFixture() {
        home.write("devices.ini", "[Devices]\r\nCOM3=" + pty.slavePath() + "\r\nLPT1=" + pty.slavePath() + "\r\n");
        printer.servePty(pty.masterFd());
    }

    // Yields until `done` answers true; false when it still does not after kWaitMs.
    static bool eventually(const std::function<bool()>& done) { return platform::dispatcher().waitFor(kWaitMs, done); }

    // Bytes 0 to 255 over and over: zero bytes and every other value.
    static std::string everyByte(size_t length) {
        std::string bytes(length, '\0');
        for (size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<char>(i % 256);
        return bytes;
    }

    TempFolder home;
    ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
    PtyPair pty;
    sim::SimPrinter printer;
};

// The sizes of the read requests a port makes, looked at after each port call (a call makes at
// most one request). Made before the port opens, or restarted after the open.
class ReadRequestLog {
public:
    explicit ReadRequestLog(const platform::CommDevice& device) : device_(device), seen_(device.readRequests()) {}

    // For a device that was opened again: its count started over.
    void restart() {
        seen_ = 0;
        sizes.clear();
    }

    void look() {
        const uint64_t made = device_.readRequests();
        EXPECT_LE(made - seen_, 1u) << "more than one request in one call";
        if (made != seen_)
            sizes.push_back(device_.lastReadRequestSize());
        seen_ = made;
    }

    std::vector<uint32_t> sizes;

private:
    const platform::CommDevice& device_;
    uint64_t seen_;
};

// A port of type `Port` on the pty (opened by the test), with the read requests it makes logged.
template <class Port>
class PtyReadCycleFixture : public PtyPrinterFixture {
protected:
    // Starts a read cycle of `target` bytes in blocks of `block`.
    void startCycle(int32_t target, int32_t block) {
        port.ReadCount(target);
        port.BlockCount(block);
        EXPECT_TRUE(port.ReadComm(STOP_R_NUM));
        log.look();
    }

    // Polls ReadIsComplete, noting each read request, until it answers true.
    bool pollUntilComplete() {
        return eventually([&] {
            const bool complete = port.ReadIsComplete();
            log.look();
            return complete;
        });
    }

    Port port;
    ReadRequestLog log{port.device()};
};

} // namespace testsupport
