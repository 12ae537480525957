#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine_state/port_state.h"
#include "platform/dispatcher.h"
#include "script/engine_pass.h"
#include "tests/script/printer_over_pty.h"

namespace {

const std::string kStatusRequest("\x1d\x72\x01", 3);

// The engine on real time against a simulated printer behind a pty that stands for COM1.
class EngineOverPty : public PrinterOverPty {
protected:
    // Generous: it only catches a hang, never measures speed.
    static constexpr int kWaitMs = 10000;

    // Makes engine passes until `done` holds; false when it still does not after kWaitMs.
    static bool passUntil(const std::function<bool()>& done) { return passEngineUntil(kWaitMs, done); }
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
