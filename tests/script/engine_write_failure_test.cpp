#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_state/port_state.h"
#include "platform/dispatcher.h"
#include "ports/parallel_port.h"
#include "ports/serial_port.h"
#include "script/engine_pass.h"
#include "tests/script/engine_fixture.h"
#include "tests/support/full_device.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

using Watchdogs = std::vector<std::pair<int, int>>;

// The engine on real time with a real serial or parallel port as port 1: writes that fail take
// the failed-write path.
class EngineWriteFailure : public ::testing::Test {
protected:
    // Generous: it only catches a hang, never measures speed.
    static constexpr int kWaitMs = 10000;

    EngineWriteFailure() {
        resetEngineAndPorts();
        setMainWindowServices(&windows);
    }
    ~EngineWriteFailure() override {
        if (port_)
            port_->CloseComm();
        resetEngineAndPorts();
        setMainWindowServices(nullptr);
    }

    void makePortOne(const std::string& line, const std::string& key, std::shared_ptr<PortInterface> port) {
        PortCfg.assign({line});
        NumPorts = 1;
        PortCollection.add(key, port, 1);
        port_ = std::move(port);
    }

    static bool passUntil(const std::function<bool()>& done) { return passEngineUntil(kWaitMs, done); }

    testsupport::TempFolder home;
    testsupport::ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
    testsupport::CapturedConsole console;
    RecordingWindows windows;

private:
    std::shared_ptr<PortInterface> port_;
};

TEST_F(EngineWriteFailure, AParallelDeviceThatRefusesTheWriteReconnectsAndDropsTheReply) {
    home.write("devices.ini", "[Devices]\r\nLPT1=" + testsupport::fullDevice(home.path()) + "\r\n");
    auto lpt = std::make_shared<clsLPT>();
    ASSERT_TRUE(lpt->OpenComm("LPT1"));
    makePortOne("LPT1, ON", "LPT1", lpt);

    QueueWrite(1, "\x1b\x40 hello");
    QueueReply(1, 1, 1, STOP_R_NUM);
    RunEnginePass();
    EXPECT_EQ(console.list.items, (std::vector<std::string>{"Start Write Error: 112", "Attempting to reconnect"}));
    EXPECT_EQ(windows.watchdogs, (Watchdogs{{1, 300}}));
    EXPECT_TRUE(portWork(1).PortStopFlag);

    ASSERT_TRUE(passUntil([] { return !portWork(1).ReadActive; })); // the reply is dropped
    EXPECT_FALSE(portWork(1).ReadArmPending);
    EXPECT_EQ(console.list.items.size(), 2u);
}

// A serial printer that has stopped reading: nobody works the pty's other side.
TEST_F(EngineWriteFailure, ASerialWriteThatTimesOutIsAFailureWhetherOrNotAnotherWriteFollows) {
    for (const bool followedByAnother : {false, true}) {
        SCOPED_TRACE(followedByAnother ? "another write queued behind it" : "the last write");
        resetEngineAndPorts();
        console.list.items.clear();
        windows.watchdogs.clear();
        testsupport::PtyPair pty;
        home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
        auto com = std::make_shared<clsRS232>();
        ASSERT_TRUE(com->OpenComm("COM1"));
        com->WriteTotalTimeoutMultiplier(0);
        com->WriteTotalTimeoutConstant(200);
        ASSERT_TRUE(com->SetCommTimeouts());
        makePortOne("COM1, 115200, DTR, ON", "COM1", com);

        QueueWrite(1, std::string(1 << 20, 'x')); // far more than the pty holds
        RunEnginePass();
        EXPECT_TRUE(console.list.items.empty()); // started: it goes on in the background
        if (followedByAnother)
            QueueWrite(1, "next");

        ASSERT_TRUE(passUntil([] { return portWork(1).PortStopFlag; }));
        EXPECT_EQ(console.list.items, (std::vector<std::string>{"Write Error: 121", "Attempting to reconnect"}));
        EXPECT_EQ(windows.watchdogs, (Watchdogs{{1, 300}}));
        EXPECT_FALSE(portWork(1).WritePending); // what was queued behind it is dropped
        EXPECT_FALSE(portWork(1).WriteOutstanding);
        passEngineUntil(300, [] { return false; }); // nothing more is shown on later passes
        EXPECT_EQ(console.list.items.size(), 2u);
        com->CloseComm();
    }
}

} // namespace
