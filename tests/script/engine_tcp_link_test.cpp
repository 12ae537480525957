/*
 * Drives the script engine pass by pass against a simulated printer reached over loopback TCP, and
 * once against a bare socket that never reads. Each test checks how a closed or stalled link is
 * shown: the console lines, the watchdog armed for port 1 and the port's stop flag. The fixture
 * resets the engine and port tables and installs recording window services when it is built and
 * again when it is destroyed, so each test starts from the same empty state. openPort connects the
 * clsTCP before registering it as port 1, and passUntil then runs engine passes until a condition
 * holds or the wait ends.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine_state/port_state.h"
#include "platform/dispatcher.h"
#include "ports/tcp_port.h"
#include "script/engine_pass.h"
#include "script/engine_procedures.h"
#include "script/script_support.h"
#include "tests/script/engine_fixture.h"
#include "tests/sim/sim_printer.h"

namespace {

const std::string kIdentityRequest("\x1d\x49\x40\x27", 4);

// A four-digit loopback port name for the printer at `port` (0 when none was found).
std::string portName(uint16_t port) {
    char name[32];
    std::snprintf(name, sizeof name, "127.0.0.1, %04u", static_cast<unsigned>(port));
    return name;
}

// The engine on real time with port 1 a TCP client, the console captured and the watchdog
// recorded.
class EngineOverTcp : public ::testing::Test {
protected:
    static constexpr int kWaitMs = 10000; // only catches a hang

    EngineOverTcp() {
        resetEngineAndPorts();
        setMainWindowServices(&windows);
    }
    ~EngineOverTcp() override {
        resetEngineAndPorts();
        setMainWindowServices(nullptr);
    }

    // Opens port 1 to a printer listening on the four-digit `port`.
    void openPort(uint16_t port) {
        // A zero port means listenOnFourDigits found no free port, and failing here returns before
        // any connect is tried.
        ASSERT_NE(port, 0);
        tcp = std::make_shared<clsTCP>();
        // The link is opened before the port tables name port 1; LastError explains a refused
        // connect.
        ASSERT_TRUE(tcp->OpenComm(portName(port))) << tcp->LastError();
        PortCfg.assign({"TCP, 127.0.0.1, " + std::to_string(port) + ", ON"});
        NumPorts = 1;
        PortCollection.add("TCP", tcp, 1);
    }

    static bool passUntil(const std::function<bool()>& done) {
        // Each poll of the dispatcher wait runs one engine pass and then tests done, so the engine
        // moves forward only while this wait polls; false means kWaitMs ran out first.
        return platform::dispatcher().waitFor(kWaitMs, [&] {
            RunEnginePass();
            return done();
        });
    }

    // Holds only when the console shows exactly the reason and the reconnect line, exactly one
    // watchdog {1, 300} was armed, and port 1 is stopped; an extra line or a second watchdog makes
    // it false.
    bool reconnectShown(const std::string& reason) const {
        const std::vector<std::string> expected{reason, "Attempting to reconnect"};
        return console.list.items == expected &&
               windows.watchdogs == (std::vector<std::pair<int, int>>{{1, 300}}) &&
               portWork(1).PortStopFlag;
    }

    testsupport::CapturedConsole console;
    RecordingWindows windows;
    std::shared_ptr<clsTCP> tcp;
};

uint16_t listenOnFourDigits(sim::SimPrinter& printer) {
    for (int i = 0; i < 400; ++i) {
        // Candidates run from 1100 to 9899, so each has four digits. With process id 100 and i =
        // 0: 1100 + 3100 % 8800 = 4200.
        const auto candidate = static_cast<uint16_t>(1100 + (::getpid() * 31 + i * 17) % 8800);
        if (printer.listenTcp(candidate) == candidate)
            return candidate;
    }
    return 0;
}

TEST_F(EngineOverTcp, APrinterThatClosesTheLinkDuringAReplyIsShownAtOnceAndReconnected) {
    sim::SimPrinter printer;
    openPort(listenOnFourDigits(printer));
    ASSERT_TRUE(printer.waitForConnections(1, kWaitMs));
    QueueWrite(1, kIdentityRequest);
    QueueReply(1, 17, 17, STOP_R_NUM);
    // The drop comes only after the whole request has reached the printer, so it lands while the
    // engine waits for the reply.
    ASSERT_TRUE(passUntil([&] { return printer.received().size() >= kIdentityRequest.size(); }));

    printer.dropLink();

    ASSERT_TRUE(passUntil([&] { return !console.list.items.empty() && !windows.watchdogs.empty(); }));
    EXPECT_TRUE(reconnectShown("TCP connection closed"));
    ASSERT_TRUE(passUntil([] { return !portWork(1).ReadActive; }));
}

TEST_F(EngineOverTcp, APrinterThatClosesAnIdleLinkIsShownAtOnceAndReconnected) {
    sim::SimPrinter printer;
    openPort(listenOnFourDigits(printer));
    ASSERT_TRUE(printer.waitForConnections(1, kWaitMs));
    // False means the pass had nothing to do, so the drop below is found with no command queued.
    ASSERT_FALSE(RunEnginePass()) << "nothing is queued on the port";

    printer.dropLink();

    ASSERT_TRUE(passUntil([&] { return !windows.watchdogs.empty(); }));
    EXPECT_TRUE(reconnectShown("TCP connection closed"));
    // Once the drop has been shown, a later pass returns false and adds no console line.
    EXPECT_FALSE(RunEnginePass()) << "the drop is shown once";
    EXPECT_EQ(console.list.items.size(), 2u);
    EXPECT_EQ(printer.received(), "");
}

TEST_F(EngineOverTcp, AResetThatDropsTheLinkHoldsTheScriptUntilThePortIsBack) {
    sim::SimPrinter printer;
    openPort(listenOnFourDigits(printer));
    ASSERT_TRUE(printer.waitForConnections(1, kWaitMs));
    int runs = 0;
    engineProcedures().RunScript = [&](int, bool, const std::string&) { ++runs; };
    portWork(1).ScriptActive = true;

    ResetPrinter(1); // the watchdog recovers the link from here on
    // This is set before any pass, so the engine handles the drop caused by the reset while port 1
    // is listed as recovering.
    windows.recovering = {1};
    ASSERT_TRUE(passUntil([&] { return !console.list.items.empty(); }));
    // The drop the reset causes is shown, and is no failure: nothing more is armed, nothing stops.
    EXPECT_EQ(console.list.items, std::vector<std::string>{"TCP connection closed"});
    EXPECT_EQ(windows.watchdogs, (std::vector<std::pair<int, int>>{{1, 800}}));
    EXPECT_FALSE(portWork(1).PortStopFlag);
    EXPECT_EQ(printer.drops(), 1);
    EXPECT_EQ(runs, 0) << "the script waits for the port to be opened again";

    windows.recovering.clear();
    // With port 1 no longer listed as recovering, one pass starts the held script.
    RunEnginePass();
    EXPECT_EQ(runs, 1);
}

TEST_F(EngineOverTcp, TheFirstCommandAfterTheLinkWasClosedReportsItAndReconnects) {
    sim::SimPrinter printer;
    openPort(listenOnFourDigits(printer));
    ASSERT_TRUE(printer.waitForConnections(1, kWaitMs));
    printer.dropLink();
    // With a null condition the wait lasts the full 300 ms, so the close reaches the idle port
    // before any command is queued.
    platform::dispatcher().waitFor(300, nullptr); // the close arrives while the port is idle

    QueueWrite(1, kIdentityRequest);
    QueueReply(1, 17, 17, STOP_R_NUM);
    ASSERT_TRUE(passUntil([&] { return !windows.watchdogs.empty(); }));
    EXPECT_TRUE(reconnectShown("TCP connection closed"));
    EXPECT_EQ(printer.received(), "");
}

TEST_F(EngineOverTcp, AWriteThePrinterStopsTakingFailsAfterItsWaitAndReconnects) {
    // The printer takes the connection and then reads nothing: its buffers fill up.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The receive buffer is shrunk before bind and listen, so the accepted socket fills sooner.
    const int small = 4096;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    uint16_t port = 0;
    // This uses the same 1100 to 9899 range as listenOnFourDigits. If all 400 binds fail, port
    // stays 0 and openPort refuses it.
    for (int i = 0; i < 400 && port == 0; ++i) {
        const auto candidate = static_cast<uint16_t>(1100 + (::getpid() * 29 + i * 19) % 8800);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(candidate);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            port = candidate;
    }
    ASSERT_EQ(::listen(listener, 1), 0);
    openPort(port);
    // The connect in openPort completes through the listen backlog, so accept returns at once; the
    // accepted socket is never read.
    const int printer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(printer, 0);

    // Window timers go on firing while the write waits.
    std::atomic<bool> stop{false};
    // Each posted task holds a copy of the shared_ptr, so a task still queued after the test
    // returns updates live memory.
    auto ticks = std::make_shared<int>(0);
    std::thread ticker([&] {
        while (!stop) {
            platform::dispatcher().post([ticks] { ++*ticks; });
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // 64 << 20 is 67,108,864 bytes, far more than the socket buffers hold, so the send stalls
    // inside this one pass.
    QueueWrite(1, std::string(64 << 20, 'x'));
    const auto start = std::chrono::steady_clock::now();
    RunEnginePass();
    const auto waited = std::chrono::steady_clock::now() - start;
    stop = true;
    ticker.join();

    EXPECT_TRUE(reconnectShown("TCP Write Socket Error10060"));
    EXPECT_GE(waited, std::chrono::milliseconds(clsTCP::kSendStallMs - 100));
    EXPECT_LE(waited, std::chrono::milliseconds(clsTCP::kSendStallMs + 3000));
    // At least 100 ticks, about one second of posts at 10 ms, shows that posted tasks ran while
    // the write waited.
    EXPECT_GE(*ticks, 100);
    ::close(printer);
    ::close(listener);
}

} // namespace
