#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/dispatcher.h"
#include "ports/tcp_port.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/loopback.h"

namespace {

const std::string kIdentityRequest("\x1d\x49\x40\x27", 4);
const std::string kForceStop("\x1d\x04\x01", 3);

// Port names carry exactly four port digits, so every test link uses a port below 10000. The
// search starts at a place that differs between test processes running side by side.
uint16_t onFourDigitPort(const std::function<bool(uint16_t)>& tryPort) {
    const int first = 1100 + static_cast<int>(::getpid() * 37 % 8800);
    for (int i = 0; i < 600; ++i) {
        const auto port = static_cast<uint16_t>(1100 + (first - 1100 + i * 13) % 8800);
        if (tryPort(port))
            return port;
    }
    return 0;
}

std::string clientName(uint16_t port) {
    char name[32];
    std::snprintf(name, sizeof name, "127.0.0.1, %04u", static_cast<unsigned>(port));
    return name;
}

std::string serverName(uint16_t port) { return "SERVER, " + clientName(port); }

bool pumpUntil(const std::function<bool()>& done) {
    return platform::dispatcher().waitFor(5000, done);
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A listening socket on 127.0.0.1 at a four-digit port, for a printer the test drives by hand.
class FourDigitListener {
public:
    explicit FourDigitListener(int backlog = 1) {
        port = onFourDigitPort([this, backlog](uint16_t candidate) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(candidate);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(fd, backlog) == 0)
                return true;
            ::close(fd);
            return false;
        });
    }
    ~FourDigitListener() {
        if (port != 0)
            ::close(fd);
    }
    int fd = -1;
    uint16_t port = 0;
};

// Posts a tick to the main thread every few milliseconds, as a window timer would fire.
class Ticker {
public:
    Ticker()
        : thread_([this] {
              while (!stop_) {
                  platform::dispatcher().post([ticks = ticks_] { ++*ticks; });
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          }) {}
    ~Ticker() {
        stop_ = true;
        thread_.join();
    }
    int ticks() const { return *ticks_; }

private:
    std::shared_ptr<int> ticks_ = std::make_shared<int>(0); // only touched on the main thread
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class TcpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = onFourDigitPort([this](uint16_t candidate) { return sim.listenTcp(candidate) == candidate; });
        ASSERT_NE(port, 0);
        ASSERT_TRUE(tcp.OpenComm(clientName(port))) << tcp.LastError();
        ASSERT_TRUE(sim.waitForConnections(1, 3000));
    }

    // Starts a run that waits for more than the printer will send.
    void startLongRun(int32_t stopCode) {
        tcp.ReadCount(100);
        tcp.BlockCount(100);
        ASSERT_TRUE(tcp.ReadComm(stopCode));
        ASSERT_FALSE(tcp.ReadStopped());
    }

    sim::SimPrinter sim;
    uint16_t port = 0;
    clsTCP tcp;
};

// A client port linked to a printer the test drives by hand: `link` is the printer's side.
class TcpHandDrivenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(printer.port, 0);
        ASSERT_TRUE(tcp.OpenComm(clientName(printer.port))) << tcp.LastError();
        link = ::accept(printer.fd, nullptr, nullptr);
        ASSERT_GE(link, 0);
    }
    void TearDown() override { closeLink(); }

    void closeLink() {
        if (link >= 0)
            ::close(link);
        link = -1;
    }

    FourDigitListener printer;
    clsTCP tcp;
    int link = -1;
};

class TcpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = onFourDigitPort([this](uint16_t candidate) { return tcp.OpenComm(serverName(candidate)); });
        ASSERT_NE(port, 0) << tcp.LastError();
    }

    sim::SimPrinter sim;
    uint16_t port = 0;
    clsTCP tcp;
};

} // namespace

TEST_F(TcpClientTest, IdentityRequestReachesThePrinterExactlyAndACountedReadCompletes) {
    EXPECT_TRUE(tcp.ReadStopped());
    EXPECT_EQ(tcp.StopRead(), STOP_R);
    EXPECT_EQ(tcp.ReadCount(), 1);
    EXPECT_EQ(tcp.BlockCount(), 1);
    EXPECT_TRUE(tcp.WriteIsComplete());
    EXPECT_FALSE(tcp.ServerMode());

    const std::string reply("P\0" "42", 4);
    sim.addRule(kIdentityRequest, reply, {1, 3});
    ASSERT_TRUE(tcp.WriteComm(kIdentityRequest));
    ASSERT_TRUE(sim.waitForReceived(4, 3000));
    EXPECT_EQ(sim.received(), kIdentityRequest);

    tcp.ReadCount(4);
    tcp.BlockCount(1024);
    ASSERT_TRUE(tcp.ReadComm(STOP_R_NUM));
    ASSERT_TRUE(pumpUntil([&] { return tcp.ReadIsComplete() && tcp.ReadStopped(); }));
    EXPECT_TRUE(tcp.DataAvailable());
    EXPECT_EQ(tcp.GetReadData(), reply);
    EXPECT_EQ(tcp.ReadCount(), 0);
    EXPECT_EQ(tcp.BlockCount(), 0);
    EXPECT_FALSE(tcp.DataAvailable());

    // Without new counts the next run ends at once and takes nothing from the link.
    ASSERT_TRUE(sim.send("Z"));
    ASSERT_TRUE(tcp.ReadComm(STOP_R_NUM));
    ASSERT_TRUE(pumpUntil([&] { return tcp.ReadStopped(); }));
    EXPECT_EQ(tcp.GetReadData(), "");
    tcp.ReadCount(1);
    tcp.BlockCount(1);
    ASSERT_TRUE(tcp.ReadComm(STOP_R_NUM));
    ASSERT_TRUE(pumpUntil([&] { return tcp.ReadIsComplete(); }));
    EXPECT_EQ(tcp.GetReadData(), "Z");
}

TEST_F(TcpClientTest, AReplyThatComesBeforeItsReadIsArmedCompletesThatRead) {
    // A download's run keeps going from block to block (stop code 3), so the printer's next reply
    // can be in before the next read is armed: whole, or its first part.
    const struct {
        const char* name;
        std::string before; // arrives between the write and the arming
        std::string after;
        int32_t stopCode;
    } cases[] = {
        {"whole reply", "\x06", "", STOP_R_CONTINUE},
        {"first part", "ab", "cd", STOP_R_NUM},
    };
    tcp.ReadCount(1);
    tcp.BlockCount(1);
    ASSERT_TRUE(tcp.ReadComm(STOP_R_CONTINUE));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sim.send(c.before));
        ASSERT_TRUE(pumpUntil([&] { return tcp.DataAvailable(); }));
        platform::dispatcher().waitFor(50, nullptr); // every byte of it is in

        const std::string reply = c.before + c.after;
        tcp.ReadCount(static_cast<int32_t>(reply.size()));
        tcp.BlockCount(1);
        ASSERT_TRUE(tcp.ReadComm(c.stopCode));
        if (!c.after.empty())
            ASSERT_TRUE(sim.send(c.after));
        std::string taken;
        EXPECT_TRUE(pumpUntil([&] {
            if (tcp.ReadIsComplete())
                return true;
            if (tcp.BlockIsComplete())
                taken += tcp.GetReadData();
            return false;
        }));
        EXPECT_EQ(taken + tcp.GetReadData(), reply);
    }
}

TEST_F(TcpClientTest, AfterACancelledReadTheNextReadWaitsForItsWholeCount) {
    const std::string shortReply = "ABCDEFGHIJKLMNOPQ"; // 17 of the 20 waited for
    tcp.ReadCount(20);
    tcp.BlockCount(20);
    ASSERT_TRUE(tcp.ReadComm(STOP_R_NUM));
    ASSERT_TRUE(sim.send(shortReply));
    std::string taken;
    ASSERT_TRUE(pumpUntil([&] {
        if (tcp.BlockIsComplete())
            taken += tcp.GetReadData();
        return taken.size() == shortReply.size();
    }));
    tcp.CancelRead();

    // The next command's reply: as long as the one given up, and it comes after the arming.
    tcp.ReadCount(17);
    tcp.BlockCount(17);
    ASSERT_TRUE(tcp.ReadComm(STOP_R_NUM));
    const std::string reply = "abcdefghijklmnopq";
    ASSERT_TRUE(sim.send(reply));
    taken.clear();
    EXPECT_TRUE(pumpUntil([&] {
        if (tcp.BlockIsComplete())
            taken += tcp.GetReadData();
        return taken == reply;
    })) << taken;
    EXPECT_TRUE(pumpUntil([&] { return tcp.ReadStopped(); }));
}

TEST_F(TcpClientTest, ALargeWriteArrivesWhole) {
    std::string image(1 << 20, '\0');
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(tcp.WriteComm(image));
    ASSERT_TRUE(sim.waitForReceived(image.size(), 10000));
    EXPECT_TRUE(sim.received() == image);
}

TEST_F(TcpClientTest, PollTakesOneBlockAndStops) {
    tcp.ReadCount(10);
    tcp.BlockCount(10);
    ASSERT_TRUE(tcp.PollDev());
    ASSERT_TRUE(sim.send("Z"));
    ASSERT_TRUE(pumpUntil([&] { return tcp.ReadStopped(); }));
    EXPECT_TRUE(tcp.DataAvailable());
    EXPECT_FALSE(tcp.ReadIsComplete());
    EXPECT_EQ(tcp.GetReadData(), "Z");
    EXPECT_EQ(tcp.ReadCount(), 10) << "an incomplete cycle keeps its count";
}

TEST_F(TcpClientTest, ForceStopDuringARunSendsTheStopOnceAndSucceedsWhenThePrinterAnswers) {
    startLongRun(STOP_R_CONTINUE);
    // A second ReadComm while the run goes on only changes how it ends.
    ASSERT_TRUE(tcp.ReadComm(STOP_R_NUM));
    EXPECT_EQ(tcp.StopRead(), STOP_R_NUM);
    EXPECT_FALSE(tcp.ReadStopped());

    EXPECT_TRUE(tcp.ReadShutdown(STOP_R_FORCE)) << tcp.LastError();

    EXPECT_TRUE(tcp.ReadStopped());
    EXPECT_EQ(tcp.LastError(), "");
    EXPECT_EQ(occurrences(sim.received(), kForceStop), 1u);
    EXPECT_EQ(tcp.GetReadData(), std::string(1, sim::SimPrinter::kDefaultForceStopReply));
}

TEST_F(TcpClientTest, ForceStopWithASilentPrinterGivesUpAfterAboutThreeSecondsWhileTimersRun) {
    sim.setSilent(true);
    startLongRun(STOP_R_CONTINUE);
    Ticker ticker;

    const auto start = std::chrono::steady_clock::now();
    const bool stopped = tcp.ReadShutdown(STOP_R_FORCE);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start).count();

    EXPECT_FALSE(stopped);
    EXPECT_EQ(tcp.LastError(), "TCP ShutDown Error");
    EXPECT_GE(waited, 2900);
    EXPECT_LE(waited, 6000);
    EXPECT_GE(ticker.ticks(), 20) << "the wait must keep serving the main thread's queue";
    ASSERT_TRUE(sim.waitForReceived(3, 3000));
    EXPECT_EQ(occurrences(sim.received(), kForceStop), 1u);

    // The reader still blocks in its receive; closing wakes it and joins.
    EXPECT_TRUE(tcp.CloseComm()) << tcp.LastError();
    EXPECT_TRUE(tcp.ReadStopped());
}

TEST_F(TcpClientTest, ShutdownWithNoRunReturnsAtOnceAndSendsNothing) {
    EXPECT_TRUE(tcp.ReadShutdown(STOP_R_FORCE));
    platform::dispatcher().waitFor(100, nullptr);
    EXPECT_EQ(sim.received(), "");
}

TEST_F(TcpClientTest, APrinterThatDropsTheLinkEndsTheRunWithAMessageEachTime) {
    startLongRun(STOP_R_CONTINUE);
    sim.dropLink();
    ASSERT_TRUE(pumpUntil([&] { return tcp.ReadStopped(); }));
    EXPECT_EQ(tcp.LastError(), "TCP connection closed");
    EXPECT_TRUE(tcp.ReadIsComplete()) << "the cycle ends with the reason, nothing more will come";
    EXPECT_TRUE(tcp.LinkLost());
    EXPECT_EQ(tcp.TakeLinkDrop(), "") << "the read cycle has reported the drop";

    ASSERT_TRUE(tcp.ReadComm(STOP_R_CONTINUE));
    ASSERT_TRUE(pumpUntil([&] { return tcp.ReadStopped(); }));
    EXPECT_EQ(tcp.LastError(), "TCP connection closed");
    EXPECT_FALSE(tcp.DataAvailable());
}

TEST_F(TcpHandDrivenTest, AWriteOnALinkThePrinterClosedFailsUntilThePortIsOpenedAgain) {
    // The printer ends its side of the link. The main thread's queue is not served before the
    // write, so the reader's notice of the close cannot come first: the write finds the close
    // on its own and sends nothing.
    ASSERT_EQ(::shutdown(link, SHUT_WR), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(tcp.WriteComm(kIdentityRequest));
    EXPECT_EQ(tcp.LastError(), "TCP connection closed");
    EXPECT_TRUE(tcp.LinkLost());
    EXPECT_EQ(tcp.TakeLinkDrop(), "") << "the failed write has reported the drop";
    EXPECT_TRUE(tcp.WriteIsComplete());
    EXPECT_FALSE(tcp.WriteComm(kIdentityRequest));
    EXPECT_EQ(testsupport::readFor(link, 300), "");
    closeLink();

    ASSERT_TRUE(tcp.OpenComm(clientName(printer.port))) << tcp.LastError();
    const int again = ::accept(printer.fd, nullptr, nullptr);
    ASSERT_GE(again, 0);
    EXPECT_FALSE(tcp.LinkLost());
    ASSERT_TRUE(tcp.WriteComm(kIdentityRequest)) << tcp.LastError();
    EXPECT_EQ(testsupport::readFor(again, 3000, kIdentityRequest.size()), kIdentityRequest);
    ::close(again);
}

// How a printer ends the link of an idle client port.
struct LinkEnd {
    const char* name;
    bool reset; // a reset instead of an orderly close
};

class IdleLinkEnd : public TcpHandDrivenTest, public ::testing::WithParamInterface<LinkEnd> {};

TEST_P(IdleLinkEnd, IsFoundWithinASecondWithoutAWriteAndHandedOutOnce) {
    platform::dispatcher().waitFor(100, nullptr); // the port is idle, its watch under way

    if (GetParam().reset) {
        const linger abort{1, 0};
        ASSERT_EQ(::setsockopt(link, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
    }
    const auto start = std::chrono::steady_clock::now();
    closeLink();
    ASSERT_TRUE(pumpUntil([&] { return tcp.LinkLost(); }));
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_LT(waited, std::chrono::seconds(1));
    EXPECT_EQ(tcp.TakeLinkDrop(), "TCP connection closed");
    EXPECT_EQ(tcp.TakeLinkDrop(), "") << "the drop is handed out once";
    EXPECT_TRUE(tcp.ReadStopped()) << "no read cycle was started for it";
    EXPECT_FALSE(tcp.WriteComm(kIdentityRequest)) << "the link stays lost until it is opened again";
    EXPECT_TRUE(tcp.CloseComm());
}

INSTANTIATE_TEST_SUITE_P(TcpPort, IdleLinkEnd,
                         ::testing::Values(LinkEnd{"Close", false}, LinkEnd{"Reset", true}),
                         [](const ::testing::TestParamInfo<LinkEnd>& info) { return info.param.name; });

TEST_F(TcpClientTest, BytesThePrinterSendsWhileIdleWaitForTheNextReadAndTheWatchGoesOnAfterIt) {
    ASSERT_TRUE(sim.send("abc"));
    platform::dispatcher().waitFor(300, nullptr);
    EXPECT_FALSE(tcp.LinkLost());
    EXPECT_EQ(tcp.TakeLinkDrop(), "");

    tcp.ReadCount(3);
    tcp.BlockCount(3);
    ASSERT_TRUE(tcp.ReadComm(STOP_R_NUM));
    ASSERT_TRUE(pumpUntil([&] { return tcp.ReadIsComplete() && tcp.ReadStopped(); }));
    EXPECT_EQ(tcp.GetReadData(), "abc");

    // Between runs the idle link is watched again.
    sim.dropLink();
    ASSERT_TRUE(pumpUntil([&] { return tcp.LinkLost(); }));
    EXPECT_EQ(tcp.TakeLinkDrop(), "TCP connection closed");
}

TEST_F(TcpClientTest, APortClosedWhileIdleAndOpenedAgainWatchesItsNewLink) {
    // The close wakes the idle watch; that wake must not end the watch of the new link.
    platform::dispatcher().waitFor(100, nullptr);
    ASSERT_TRUE(tcp.CloseComm());
    ASSERT_TRUE(tcp.OpenComm(clientName(port))) << tcp.LastError();
    ASSERT_TRUE(sim.waitForConnections(2, 3000));
    platform::dispatcher().waitFor(300, nullptr);
    EXPECT_FALSE(tcp.LinkLost());

    sim.dropLink();
    ASSERT_TRUE(pumpUntil([&] { return tcp.LinkLost(); }));
    EXPECT_EQ(tcp.TakeLinkDrop(), "TCP connection closed");
}

TEST(TcpPort, AConnectThePrinterNeverTakesGivesUpAfterItsWaitWhileTimersRun) {
    // A printer whose queue of connections is full, as one that is switched off: no answer.
    FourDigitListener printer(0);
    ASSERT_NE(printer.port, 0);
    const int queued = testsupport::connectLoopback(printer.port);
    ASSERT_GE(queued, 0);
    clsTCP tcp;
    Ticker ticker;

    const auto start = std::chrono::steady_clock::now();
    const bool opened = tcp.OpenComm(clientName(printer.port));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start).count();

    EXPECT_FALSE(opened);
    EXPECT_EQ(tcp.LastError(), "TCP Connect Error: 10060");
    EXPECT_GE(waited, clsTCP::kConnectWaitMs - 100);
    EXPECT_LE(waited, clsTCP::kConnectWaitMs + 2000);
    EXPECT_GE(ticker.ticks(), 100) << "the wait must keep serving the main thread's queue";
    EXPECT_TRUE(tcp.CloseComm()) << "a failed open leaves nothing to close";
    ::close(queued);
}

TEST_F(TcpClientTest, ClosingThePortWhileItConnectsEndsTheConnect) {
    // A window event served by the connect's wait closes the port: the connect ends at once and
    // leaves the port closed; the port opens again afterwards.
    FourDigitListener silent(0);
    ASSERT_NE(silent.port, 0);
    const int queued = testsupport::connectLoopback(silent.port);
    ASSERT_GE(queued, 0);
    ASSERT_TRUE(tcp.CloseComm());
    platform::dispatcher().post([this] { tcp.CloseComm(); });

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(tcp.OpenComm(clientName(silent.port)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(tcp.LastError(), "TCP Connect Error: 10004");
    EXPECT_FALSE(tcp.WriteComm(kIdentityRequest));

    ASSERT_TRUE(tcp.OpenComm(clientName(port))) << tcp.LastError();
    ASSERT_TRUE(tcp.WriteComm(kIdentityRequest)) << tcp.LastError();
    EXPECT_TRUE(sim.waitForReceived(kIdentityRequest.size(), 3000));
    ::close(queued);
}

TEST_F(TcpHandDrivenTest, AReceiveErrorEndsTheRunWithItsSocketError) {
    tcp.ReadCount(10);
    tcp.BlockCount(10);
    ASSERT_TRUE(tcp.ReadComm(STOP_R_NUM));

    const linger abort{1, 0}; // the printer resets the connection
    ::setsockopt(link, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    closeLink();

    ASSERT_TRUE(pumpUntil([&] { return tcp.ReadStopped(); }));
    EXPECT_EQ(tcp.LastError(), "TCP Read Socket Error10054");
}

TEST(TcpPort, OpenFailuresNameTheirStep) {
    // A port that nothing listens on: bind one, then let it go again.
    uint16_t refused = 0;
    {
        FourDigitListener probe;
        refused = probe.port;
    }
    ASSERT_NE(refused, 0);

    struct OpenCase {
        std::string name;
        std::string error;
        bool serverMode;
    } const cases[] = {
        {clientName(refused), "TCP Connect Error: 10061", false},
        // Port numbers outside 1 to 65535, or no port at all, are refused before any connect.
        {"127.0.0.1, 0", "clsTCP, OpenComm Error: 5 Invalid procedure call or argument", false},
        {"127.0.0.1, 70000", "clsTCP, OpenComm Error: 5 Invalid procedure call or argument", false},
        {"127.0.0.1", "clsTCP, OpenComm Error: 5 Invalid procedure call or argument", false},
        {"SERVER, 1", "clsTCP, OpenComm Error: 5 Invalid procedure call or argument", true},
        {"SERVER, nonsense, 9100", "TCP Connect Error: 10049", true},
        {"server, nonsense, 9100", "TCP Connect Error: 10049", true},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        clsTCP tcp;
        EXPECT_FALSE(tcp.OpenComm(c.name));
        EXPECT_EQ(tcp.LastError(), c.error);
        EXPECT_EQ(tcp.ServerMode(), c.serverMode);
        EXPECT_TRUE(tcp.CloseComm()) << "a failed open leaves nothing to close";
    }
}

TEST_F(TcpServerTest, ThePrinterConnectsItsBlocksArriveAndEveryRunTakesANewConnection) {
    EXPECT_TRUE(tcp.ServerMode());
    EXPECT_FALSE(tcp.WriteComm(kIdentityRequest));
    EXPECT_EQ(tcp.LastError(), "TCP Write Socket Error10057");

    tcp.ReadCount(6);
    tcp.BlockCount(3);
    ASSERT_TRUE(tcp.ReadComm(STOP_R_NUM));
    sim.setReconnect(true);
    ASSERT_TRUE(sim.connectTcp(port));
    ASSERT_TRUE(sim.send("ABC"));
    ASSERT_TRUE(sim.send("DEF"));
    ASSERT_TRUE(pumpUntil([&] { return tcp.ReadIsComplete() && tcp.ReadStopped(); }));
    EXPECT_EQ(tcp.GetReadData(), "ABCDEF");

    // The next run closes the printer's connection and waits for it to connect again.
    tcp.ReadCount(3);
    tcp.BlockCount(3);
    ASSERT_TRUE(tcp.ReadComm(STOP_R_NUM));
    ASSERT_TRUE(pumpUntil([&] { return sim.connections() == 2; }));
    ASSERT_TRUE(sim.send("XYZ"));
    ASSERT_TRUE(pumpUntil([&] { return tcp.ReadIsComplete() && tcp.ReadStopped(); }));
    EXPECT_EQ(tcp.GetReadData(), "XYZ");
}

TEST_F(TcpServerTest, ClosingWhileWaitingForThePrinterEndsTheRunAndFreesThePort) {
    tcp.ReadCount(1);
    tcp.BlockCount(1);
    ASSERT_TRUE(tcp.ReadComm(STOP_R_NUM));
    platform::dispatcher().waitFor(50, nullptr); // the accept is under way

    EXPECT_TRUE(tcp.CloseComm()) << tcp.LastError();
    EXPECT_TRUE(tcp.ReadStopped());
    EXPECT_TRUE(tcp.OpenComm(serverName(port))) << tcp.LastError();
}

TEST_F(TcpServerTest, ClosingDuringAReceiveClosesThePrintersConnection) {
    tcp.ReadCount(10);
    tcp.BlockCount(10);
    ASSERT_TRUE(tcp.ReadComm(STOP_R_CONTINUE));
    const int printer = testsupport::connectLoopback(port);
    ASSERT_GE(printer, 0);
    ASSERT_TRUE(testsupport::writeAll(printer, "A"));
    ASSERT_TRUE(pumpUntil([&] { return tcp.DataAvailable(); }));

    EXPECT_TRUE(tcp.CloseComm()) << tcp.LastError();

    EXPECT_TRUE(testsupport::waitForPeerClose(printer, 3000));
    ::close(printer);
}

TEST_F(TcpServerTest, APrinterThatClosesItsConnectionBetweenRunsLeavesThePortWorking) {
    tcp.ReadCount(3);
    tcp.BlockCount(3);
    ASSERT_TRUE(tcp.ReadComm(STOP_R_NUM));
    ASSERT_TRUE(sim.connectTcp(port));
    ASSERT_TRUE(sim.send("ABC"));
    ASSERT_TRUE(pumpUntil([&] { return tcp.ReadIsComplete() && tcp.ReadStopped(); }));
    EXPECT_EQ(tcp.GetReadData(), "ABC");

    // The printer connects again for the next run: its close is no loss of the port.
    sim.dropLink();
    platform::dispatcher().waitFor(300, nullptr);
    EXPECT_FALSE(tcp.LinkLost());
    EXPECT_EQ(tcp.TakeLinkDrop(), "");
}

TEST_F(TcpServerTest, AnAcceptThatFailsEndsTheRunWithItsText) {
    ASSERT_TRUE(tcp.CloseComm());
    tcp.ReadCount(1);
    tcp.BlockCount(1);
    ASSERT_TRUE(tcp.ReadComm(STOP_R_NUM)); // no listening socket left to accept on
    ASSERT_TRUE(pumpUntil([&] { return tcp.ReadStopped(); }));
    EXPECT_EQ(tcp.LastError(), "Unable to accept connection");
}
