#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "console/engine_driver.h"
#include "engine_state/port_state.h"
#include "platform/clock.h"
#include "platform/qt/qt_dispatcher.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_table.h"
#include "script/engine_pass.h"
#include "script/engine_procedures.h"
#include "script/script_support.h"
#include "tests/script/engine_fixture.h"
#include "tests/support/fake_port.h"
#include "tests/support/fake_status_list.h"

namespace {

// The engine on the real event loop, driven by EngineDriver, with a fake port as port 1.
class EngineDriverTest : public ::testing::Test {
protected:
    static constexpr int kWaitMs = 10000;

    EngineDriverTest() {
        resetEngineAndPorts();
        platform::setDispatcher(&dispatcher);
        PortCfg.assign({"COM1, 115200, DTR, ON"});
        NumPorts = 1;
        PortCollection.add("COM1", port, 1);
    }
    ~EngineDriverTest() override {
        resetEngineAndPorts();
        platform::setDispatcher(nullptr);
    }

    // Lets the driver run until it has gone to sleep; the passes made so far.
    int64_t settle() {
        dispatcher.waitFor(150, nullptr);
        return driver.passes();
    }

    bool waitUntil(const std::function<bool()>& done) { return dispatcher.waitFor(kWaitMs, done); }

    platform::QtDispatcher dispatcher;
    EngineDriver driver{dispatcher};
    std::shared_ptr<testsupport::FakePort> port = std::make_shared<testsupport::FakePort>();
    testsupport::CapturedConsole console;
};

TEST_F(EngineDriverTest, AnIdleEngineSleepsUntilASendWakesIt) {
    driver.start();
    const int64_t settled = settle();
    EXPECT_GT(settled, 0);
    dispatcher.waitFor(300, nullptr);
    EXPECT_EQ(driver.passes(), settled) << "the idle engine kept making passes";

    // What a send does: queue the bytes, then wake the engine through the dispatcher.
    QueueWrite(1, "\x1d\x49");
    dispatcher.wake();
    EXPECT_TRUE(waitUntil([&] { return port->writes.size() == 1; }));
    EXPECT_EQ(port->writes.front(), "\x1d\x49");

    const int64_t afterSend = settle();
    dispatcher.waitFor(300, nullptr);
    EXPECT_EQ(driver.passes(), afterSend);
}

TEST_F(EngineDriverTest, ADelayEndsAtItsDeadlineWithoutTheEngineLookingMeanwhile) {
    // Nothing wakes the engine while a delay runs: the driver's timer ends it when it is due.
    driver.start();
    settle();
    const int64_t before = driver.passes();
    const int64_t start = platform::clock().nowMs();
    ASSERT_TRUE(SetDelay(1, "2")); // 200 ms
    dispatcher.wake();
    EXPECT_TRUE(waitUntil([] { return !portWork(1).DelayPending; }));
    EXPECT_GE(platform::clock().nowMs() - start, 200);
    EXPECT_LE(driver.passes() - before, 4) << "the engine looked at the running delay";
}

TEST_F(EngineDriverTest, AHeldEngineMakesNoPassesAndGoesOnWhenReleased) {
    driver.start();
    settle();
    {
        const EngineHold hold;
        QueueWrite(1, "\x10\x04\x01");
        dispatcher.wake();
        dispatcher.waitFor(200, nullptr);
        EXPECT_TRUE(port->writes.empty());
    }
    // The end of the hold wakes the engine.
    EXPECT_TRUE(waitUntil([&] { return port->writes.size() == 1; }));
}

TEST_F(EngineDriverTest, ADownloadStepThatWaitsLetsTheOtherPortsGoOn) {
    // Port 1's step pauses; meanwhile port 2's download takes its step, handing over its own
    // bytes and a reply to wait for.
    auto second = std::make_shared<testsupport::FakePort>();
    PortCfg.assign({"COM1, 115200, DTR, ON", "COM2, 115200, DTR, ON"});
    NumPorts = 2;
    PortCollection.add("COM2", second, 2);
    int depth = 0;
    int deepest = 0;
    size_t secondWritesDuringThePause = 0;
    int firstPortSteps = 0;
    engineProcedures().FlashDownload = [&](int p, bool, const std::string&) {
        if (p == 2) {
            WaitOutputBytes = "two";
            ExpectedCount = 1;
            ReadStopMode = STOP_R_NUM;
            return true; // the reply never comes: port 2 waits for it from here on
        }
        if (++firstPortSteps > 1) {
            WaitOutputBytes.clear(); // the download has ended
            return true;
        }
        deepest = std::max(deepest, ++depth);
        WaitOutputBytes = "step";
        ExpectedCount = 0;
        portWork(2).FlashDlActive = true;
        dispatcher.wake();
        dispatcher.waitFor(300, nullptr); // the download's pause
        secondWritesDuringThePause = second->writes.size();
        --depth;
        return true;
    };
    driver.start();
    settle();
    portWork(1).FlashDlActive = true;
    dispatcher.wake();
    EXPECT_TRUE(waitUntil([&] { return !portWork(1).FlashDlActive; }));
    EXPECT_EQ(secondWritesDuringThePause, 1u);
    EXPECT_EQ(deepest, 1) << "the waiting port was visited again";
    // The step's own outputs were kept through the passes made during its pause: its bytes, and
    // no reply to wait for.
    ASSERT_EQ(port->writes.size(), 1u);
    EXPECT_EQ(port->writes.front(), "step");
    EXPECT_FALSE(portWork(1).ReadActive);
}

TEST_F(EngineDriverTest, APassIsNeverReenteredFromAWaitInsideIt) {
    // A script step that waits serves the event loop: the driver's timer and the wake-ups that
    // come meanwhile must not start another pass inside it.
    int depth = 0;
    int deepest = 0;
    int calls = 0;
    engineProcedures().RunScript = [&](int p, bool, const std::string&) {
        ++depth;
        deepest = std::max(deepest, depth);
        ++calls;
        dispatcher.wake();
        dispatcher.waitFor(30, nullptr);
        if (calls >= 3)
            portWork(p).ScriptActive = false;
        --depth;
    };
    driver.start();
    portWork(1).ScriptActive = true;
    dispatcher.wake();
    EXPECT_TRUE(waitUntil([&] { return !portWork(1).ScriptActive; }));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(deepest, 1);
}

} // namespace
