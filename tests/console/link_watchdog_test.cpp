#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console/console_send.h"
#include "console/link_watchdog.h"
#include "portmgr/port_factory.h"
#include "portmgr/port_manager.h"
#include "portmgr/port_switching.h"
#include "portmgr/startup_ini.h"
#include "script/script_interpreter.h"
#include "script/script_support.h"
#include "tests/portmgr/scripted_port.h"
#include "tests/script/engine_fixture.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

// The windows as the engine and the port manager reach them: arming goes to the watchdog, which
// tells whether it restarts a port's link.
class WatchdogWindows : public RecordingWindows {
public:
    explicit WatchdogWindows(LinkWatchdog& watchdog) : watchdog_(watchdog) {}
    void InitializeTimeout(int16_t port, int32_t ms) override {
        RecordingWindows::InitializeTimeout(port, ms);
        watchdog_.InitializeTimeout(port, ms);
    }
    bool LinkRecoveryUnderWay(int16_t port) const override { return watchdog_.RecoveryUnderWay(port); }

private:
    LinkWatchdog& watchdog_;
};

// The watchdog on fake time. By default the port manager makes scripted ports; a test that
// wants the real port classes puts the maker back.
class LinkWatchdogTest : public ::testing::Test {
protected:
    LinkWatchdogTest() {
        resetEngineAndPorts();
        setPortMaker([this](PortKind) {
            auto port = std::make_shared<ScriptedPort>();
            made.push_back(port);
            return port;
        });
        setMainWindowServices(&windows);
        setResponseBox(&box);
    }
    ~LinkWatchdogTest() override {
        resetEngineAndPorts();
        setMainWindowServices(nullptr);
        setResponseBox(nullptr);
        setPortMaker(nullptr);
    }

    // Reads a Startup.ini with these [Communication] entries and makes and opens the ports.
    void configure(const std::vector<std::string>& entries) {
        std::string ini = "[Communication]\r\n";
        for (const std::string& entry : entries)
            ini += entry + "\r\n";
        home.write("Startup.ini", ini);
        ASSERT_TRUE(Startup());
        ASSERT_TRUE(ConfigureDevices()) << PortErrText;
        console.list.items.clear();
    }

    // Lets `ms` pass, then the timer tick serves the ports that are due.
    void after(int64_t ms) {
        time.clock.advance(ms);
        watchdog.ServiceDuePorts();
    }

    static int countOf(const ScriptedPort& port, const std::string& call) {
        return static_cast<int>(std::count(port.calls.begin(), port.calls.end(), call));
    }

    // Every console line, run together.
    std::string shown() const {
        std::string text;
        for (const std::string& item : console.list.items)
            text += item + "|";
        return text;
    }

    static ScriptedPort& portAt(int position) {
        return static_cast<ScriptedPort&>(*PortCollection.item(position));
    }

    bool shows(const std::string& line) const { return console.contains(line); }

    // The console asks the printer on port 1 for its identity and shows its answer.
    void expectPrinterAnswersOnPort1() {
        SendInputs identity;
        identity.port = 1;
        identity.commandFrameActive = true;
        identity.command = "1D 49 40 27";
        identity.countText = "17";
        ASSERT_TRUE(Send(identity));
        // Fake milliseconds: the wait gives the reader thread real time between its checks.
        EXPECT_TRUE(platform::dispatcher().waitFor(600000, [&] {
            RunEnginePass();
            return box.text == "_SIMULATOR TP-80 (00) ";
        })) << box.text;
    }

    testsupport::TempFolder home;
    testsupport::ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
    testsupport::FakeTime time;
    testsupport::CapturedConsole console;
    LinkWatchdog watchdog;
    WatchdogWindows windows{watchdog};
    RecordingResponseBox box;
    std::vector<std::shared_ptr<ScriptedPort>> made;
};

TEST_F(LinkWatchdogTest, EachKindOfLinkIsClosedAndOpenedAgainAfterItsOwnWait) {
    struct Case {
        std::string entry; // of [Communication]
        std::vector<std::string> closeCalls; // what the close asks of the port object
        int32_t reopenMs;
        std::string openCall;
        std::string openLine;
    };
    const std::vector<Case> cases = {
        {"COM1=115200, DTR, ON", {"CloseComm"}, 4000, "OpenComm COM1", "COM1 open"},
        {"LPT1=ON", {"CloseComm"}, 4000, "OpenComm LPT1", "LPT1 open"},
        {"USB=PRINTER CLASS, ON", {}, 7000, "OpenComm USB, P", "USB open"},
        // The mode as the file writes it: the key is the same whatever its letter case.
        {"USB=printer class, ON", {}, 7000, "OpenComm USB, P", "USB open"},
        {"TCP=127.0.0.1, 9001, ON", {"ReadShutdown 4", "CloseComm"}, 11000,
         "OpenComm 127.0.0.1, 9001", "TCP open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        PortCollection.clear();
        watchdog.Reset();
        configure({c.entry});
        ScriptedPort& port = portAt(1);
        port.calls.clear();

        watchdog.InitializeTimeout(1, 800);
        after(799);
        EXPECT_TRUE(port.calls.empty());
        after(1);
        EXPECT_EQ(port.calls, c.closeCalls);
        EXPECT_TRUE(lineIsOff(PortCfg(1)));

        after(c.reopenMs - 1);
        EXPECT_EQ(port.calls, c.closeCalls);
        after(1);
        const std::vector<std::string> reopen(port.calls.begin() + static_cast<long>(c.closeCalls.size()),
                                              port.calls.end());
        EXPECT_EQ(std::count(reopen.begin(), reopen.end(), c.openCall), 1);
        EXPECT_TRUE(lineIsOn(PortCfg(1)));
        EXPECT_TRUE(shows(c.openLine));
    }
}

TEST_F(LinkWatchdogTest, ATcpServerLineIsLeftAlone) {
    configure({"SECONDARY=SERVER, 127.0.0.1, 9000, ON"});
    portAt(1).calls.clear();
    watchdog.InitializeTimeout(1, 300);
    after(300);
    after(LinkWatchdog::kTcpReopenMs);
    EXPECT_TRUE(portAt(1).calls.empty());
    EXPECT_EQ(PortCfg(1), "SERVER, 127.0.0.1, 9000, ON");
    EXPECT_TRUE(console.list.items.empty());
}

TEST_F(LinkWatchdogTest, AfterSixFailedAttemptsItGivesUpAndTheNextArmingStartsAfresh) {
    configure({"COM1=115200, DTR, ON"});
    ScriptedPort& port = portAt(1);
    port.openSucceeds = false;
    port.calls.clear();

    watchdog.InitializeTimeout(1, 800);
    after(800);
    after(LinkWatchdog::kSerialReopenMs);
    for (int retry = 0; retry < LinkWatchdog::kRetries; ++retry)
        after(LinkWatchdog::kRetryMs);
    after(LinkWatchdog::kRetryMs * 3); // nothing more is tried

    EXPECT_EQ(countOf(port, "OpenComm COM1"), 6);
    std::vector<std::string> expected(6, "Open failed: 2");
    expected.push_back("Unable to re-establish COM Link");
    EXPECT_EQ(console.list.items, expected);
    EXPECT_TRUE(lineIsOff(PortCfg(1)));

    // The user switches the port on again; a later reset recovers it with a close and a reopen.
    port.openSucceeds = true;
    OffToOn(1);
    port.calls.clear();
    watchdog.InitializeTimeout(1, 800);
    after(800);
    EXPECT_EQ(port.calls, std::vector<std::string>{"CloseComm"});
    EXPECT_TRUE(lineIsOff(PortCfg(1)));
    after(LinkWatchdog::kSerialReopenMs);
    EXPECT_EQ(port.calls.at(1), "OpenComm COM1");
    EXPECT_TRUE(lineIsOn(PortCfg(1)));
}

TEST_F(LinkWatchdogTest, AFailedCloseIsShownAndTheNextArmingClosesAgain) {
    configure({"LPT1=ON"});
    ScriptedPort& port = portAt(1);
    port.closeSucceeds = false;
    port.failureText = "Close failed: 6";
    port.calls.clear();

    watchdog.InitializeTimeout(1, 800);
    after(800);
    EXPECT_TRUE(shows("Close failed: 6"));
    EXPECT_TRUE(lineIsOn(PortCfg(1)));
    after(LinkWatchdog::kParallelReopenMs * 2);
    EXPECT_EQ(port.calls, std::vector<std::string>{"CloseComm"});

    port.closeSucceeds = true;
    watchdog.InitializeTimeout(1, 800);
    after(800);
    EXPECT_EQ(countOf(port, "CloseComm"), 2);
    EXPECT_TRUE(lineIsOff(PortCfg(1)));
}

// A script after a reset waits for the restart of its link; a close that fails ends the restart,
// and the script stops there with the port's reason instead of running on.
TEST_F(LinkWatchdogTest, AFailedCloseStopsTheScriptThatWaitsForTheRestart) {
    InstallScriptInterpreter();
    configure({"LPT1=ON"});
    ScriptedPort& port = portAt(1);
    port.writeSucceeds = true;
    port.closeSucceeds = false;
    port.failureText = "Close failed: 6";
    RunScript(1, false, home.write("job.txt", "[RES\n[HEX\n41\n"));
    for (int pass = 0; pass < 10; ++pass)
        RunEnginePass();
    ASSERT_EQ(port.written, std::vector<std::string>{"\x1d\xff"});
    ASSERT_TRUE(portWork(1).ScriptActive) << "the script waits for the restart";

    after(800);
    EXPECT_TRUE(shows("Close failed: 6"));
    for (int pass = 0; pass < 10; ++pass)
        RunEnginePass();
    EXPECT_FALSE(portWork(1).ScriptActive);
    EXPECT_EQ(portWork(1).StopReason, "Close failed: 6");
    EXPECT_EQ(port.written, std::vector<std::string>{"\x1d\xff"});
}

// While the watchdog restarts a link its line reads OFF, but the port was not switched off: work
// handed to it meanwhile is written (a USB link stays open through its restart), not refused.
TEST_F(LinkWatchdogTest, AWriteDuringARestartIsNotRefusedAsAPortSwitchedOff) {
    configure({"USB=PRINTER CLASS, ON"});
    ScriptedPort& port = portAt(1);
    port.writeSucceeds = true;
    watchdog.InitializeTimeout(1, 300);
    after(300);
    ASSERT_TRUE(lineIsOff(PortCfg(1)));

    QueueWrite(1, "\x1b\x40");
    RunEnginePass();
    EXPECT_EQ(port.written, std::vector<std::string>{"\x1b\x40"});
    EXPECT_FALSE(shows(PortOffText(1))) << shown();
    EXPECT_FALSE(portWork(1).PortStopFlag);
    after(LinkWatchdog::kUsbReopenMs);
    EXPECT_TRUE(lineIsOn(PortCfg(1)));
}

TEST_F(LinkWatchdogTest, ASecondArmingBeforeTheCloseOnlyMovesTheDeadline) {
    configure({"COM1=115200, DTR, ON"});
    ScriptedPort& port = portAt(1);
    port.calls.clear();
    watchdog.InitializeTimeout(1, 800);
    after(500);
    watchdog.InitializeTimeout(1, 800);
    after(300);
    EXPECT_TRUE(port.calls.empty());
    after(500);
    after(LinkWatchdog::kSerialReopenMs);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"CloseComm", "OpenComm COM1", "ConfigureComm"}));
}

TEST_F(LinkWatchdogTest, TheCloseWaitsForAWriteTheEngineStillHasQueued) {
    configure({"COM1=115200, DTR, ON"});
    ScriptedPort& port = portAt(1);
    port.calls.clear();
    ResetPrinter(1); // 1D FF queued, the close armed
    after(5000);     // another port's wait keeps the engine from writing meanwhile
    EXPECT_TRUE(port.calls.empty()) << "closed before the reset went out";
    EXPECT_TRUE(lineIsOn(PortCfg(1)));

    RunEnginePass(); // hands the port the reset
    ASSERT_FALSE(portWork(1).WritePending);
    after(500);
    EXPECT_EQ(port.calls, std::vector<std::string>{"CloseComm"});
    after(LinkWatchdog::kSerialReopenMs);
    EXPECT_TRUE(lineIsOn(PortCfg(1)));
}

TEST_F(LinkWatchdogTest, AHeldWatchdogRunsNoStepAndCatchesUpWhenReleased) {
    configure({"COM1=115200, DTR, ON"});
    ScriptedPort& port = portAt(1);
    port.calls.clear();
    EXPECT_FALSE(watchdog.RecoveryUnderWay(1));
    watchdog.InitializeTimeout(1, 800);
    EXPECT_TRUE(watchdog.RecoveryUnderWay(1));

    watchdog.Hold(true);
    after(5000);
    EXPECT_TRUE(port.calls.empty());
    EXPECT_TRUE(lineIsOn(PortCfg(1)));
    watchdog.Hold(false);
    after(0);
    EXPECT_EQ(port.calls, std::vector<std::string>{"CloseComm"});
    EXPECT_TRUE(watchdog.RecoveryUnderWay(1)); // between its close and its reopen
    after(LinkWatchdog::kSerialReopenMs);
    EXPECT_TRUE(lineIsOn(PortCfg(1)));
    EXPECT_FALSE(watchdog.RecoveryUnderWay(1));
}

TEST_F(LinkWatchdogTest, TwoPortsRecoverOnTheirOwnInPortOrder) {
    configure({"COM1=115200, DTR, ON", "COM2=115200, DTR, ON"});
    watchdog.InitializeTimeout(2, 800);
    watchdog.InitializeTimeout(1, 800);
    after(800);
    EXPECT_TRUE(lineIsOff(PortCfg(1)) && lineIsOff(PortCfg(2)));
    // Port 2 is armed again while it waits for its reopen: the reopen moves to the new deadline.
    watchdog.InitializeTimeout(2, LinkWatchdog::kSerialReopenMs + 2000);
    after(LinkWatchdog::kSerialReopenMs);
    EXPECT_TRUE(lineIsOn(PortCfg(1)));
    EXPECT_TRUE(lineIsOff(PortCfg(2)));
    EXPECT_EQ(console.list.items, std::vector<std::string>{"COM1 open"});
    after(2000);
    EXPECT_EQ(console.list.items, (std::vector<std::string>{"COM1 open", "COM2 open"}));
}

TEST_F(LinkWatchdogTest, APrinterResetOverTcpIsRecoveredAndThePrinterAnswersAgain) {
    setPortMaker(nullptr);
    sim::SimPrinter printer;
    printer.addRule(std::string("\x1d\x49\x40\x27", 4), std::string("_SIMULATOR TP-80\0", 17));
    const uint16_t listening = printer.listenTcpOnFourDigitPort();
    ASSERT_NE(listening, 0);
    configure({"TCP=127.0.0.1, " + std::to_string(listening) + ", ON"});
    ASSERT_TRUE(printer.waitForConnections(1, 5000));

    ResetSelectedPrinter(1);
    EXPECT_EQ(windows.watchdogs, (std::vector<std::pair<int, int>>{{1, 800}}));
    RunEnginePass();
    ASSERT_TRUE(printer.waitForReceived(2, 5000));
    EXPECT_EQ(printer.drops(), 1);

    after(800);
    EXPECT_TRUE(lineIsOff(PortCfg(1)));
    after(LinkWatchdog::kTcpReopenMs);
    EXPECT_TRUE(lineIsOn(PortCfg(1)));
    EXPECT_TRUE(shows("TCP open")) << shown();
    ASSERT_TRUE(printer.waitForConnections(2, 5000));

    expectPrinterAnswersOnPort1();
}

TEST_F(LinkWatchdogTest, APrinterClassLineInLowerCaseKeepsItsInterfaceThroughResetAndReopen) {
    // A pty stands in for the printer-class node; the native driver would find no device.
    setPortMaker(nullptr);
    testsupport::PtyPair pty;
    home.write("devices.ini", "[Devices]\r\nUSBLP=" + pty.slavePath() + "\r\nUSBVID=\r\n");
    sim::SimPrinter printer;
    printer.addRule(std::string("\x1d\x49\x40\x27", 4), std::string("_SIMULATOR TP-80\0", 17));
    printer.servePty(pty.masterFd());
    configure({"USB=printer class, ON"});
    EXPECT_EQ(PortCfg(1), "USB, printer class, ON");

    ResetSelectedPrinter(1);
    RunEnginePass();
    ASSERT_TRUE(printer.waitForReceived(2, 5000));
    after(800);
    EXPECT_TRUE(lineIsOff(PortCfg(1)));
    after(LinkWatchdog::kUsbReopenMs);
    EXPECT_EQ(shown(), "USB open|");
    EXPECT_TRUE(lineIsOn(PortCfg(1)));

    expectPrinterAnswersOnPort1();
    printer.stop();
}

} // namespace
