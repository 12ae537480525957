#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine_state/port_state.h"
#include "platform/dispatcher.h"
#include "ports/serial_port.h"
#include "script/engine_pass.h"
#include "tests/script/engine_fixture.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kStatusRequest("\x1d\x72\x01", 3);

// The engine on real time against a simulated printer behind a pty that stands for COM1.
class EngineOverPty : public ::testing::Test {
protected:
    // Generous: it only catches a hang, never measures speed.
    static constexpr int kWaitMs = 10000;

    EngineOverPty() {
        resetEngineAndPorts();
        home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
        printer.servePty(pty.masterFd());
    }
    ~EngineOverPty() override {
        resetEngineAndPorts();
        printer.stop();
    }

    // Opens the serial port and makes it port 1.
    bool openPort() {
        auto port = std::make_shared<clsRS232>();
        if (!port->OpenComm("COM1"))
            return false;
        PortCfg.assign({"COM1, 115200, DTR, ON"});
        NumPorts = 1;
        PortCollection.add("COM1", port, 1);
        return true;
    }

    // Makes engine passes until `done` holds; false when it still does not after kWaitMs.
    static bool passUntil(const std::function<bool()>& done) { return passEngineUntil(kWaitMs, done); }

    testsupport::TempFolder home;
    testsupport::ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    testsupport::CapturedConsole console;
};

TEST_F(EngineOverPty, StatusReplyOfThePrinterIsJudged) {
    struct Case {
        std::string reply;
        bool passes;
    };
    for (const Case& c : {Case{"\x06", true}, Case{"\x15", false}}) {
        resetEngineAndPorts();
        console.list.items.clear();
        printer.addRule(kStatusRequest, c.reply);
        ASSERT_TRUE(openPort());
        portWork(1).RecvHexMode = true;
        queueStatusLine(1, "06", "ON 1D 72 01");

        ASSERT_TRUE(passUntil([] { return !portWork(1).ReadActive; }));
        EXPECT_TRUE(printer.waitForReceived(3, kWaitMs));
        EXPECT_EQ(portWork(1).PortStopFlag, !c.passes);
        EXPECT_EQ(console.contains("Status Error15"), !c.passes);
        EXPECT_EQ(portRecord(1).RecvText, c.passes ? "06 " : "15 ");
        PortCollection.item(1)->CloseComm();
    }
    EXPECT_EQ(printer.received(), kStatusRequest + kStatusRequest);
}

} // namespace
