#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine_state/port_state.h"
#include "platform/dispatcher.h"
#include "script/engine_pass.h"
#include "script/script_interpreter.h"
#include "tests/script/printer_over_pty.h"

namespace {

const std::string kStatusRequest("\x1d\x72\x01", 3);
const std::string kIdentityRequest("\x1d\x49\x40\x27", 4);

// Scripts run by the engine on real time against a simulated printer behind a pty that stands
// for COM1.
class ScriptOverPty : public PrinterOverPty {
protected:
    // Generous: it only catches a hang, never measures speed.
    static constexpr int kWaitMs = 10000;

    ScriptOverPty() { InstallScriptInterpreter(); }

    // Runs the script on port 1 until it has ended; false when it still runs after kWaitMs.
    bool runScript(const std::string& path) {
        RunScript(1, false, path);
        return platform::dispatcher().waitFor(kWaitMs, [] {
            RunEnginePass();
            return !portWork(1).ScriptActive;
        });
    }

};

TEST_F(ScriptOverPty, AScriptChecksStatusAsksIdentityAndPrintsThroughANestedFile) {
    printer.addRule(kStatusRequest, "\x06");
    printer.addRule(kIdentityRequest, std::string("_SIM\0", 5));
    ASSERT_TRUE(openPort());
    home.write("ticket.txt", "[UTI\nLOOP 2\n[TEX] Line\n[UTI\nLOOP NEXT\n");
    const std::string main = home.write("main.txt",
                                        "[EXP\n06\n"
                                        "[UTI\nSETU RHEX\n"
                                        "[STA\nON 1D 72 01\n"
                                        "[UTI\nSETU RTXT\nRESP CLEA\n"
                                        "[WAI\nRCVT (5) 1D 49 40 27\n"
                                        "[PRO\nSHOW RESP =\"\" =\"\" =\"\"\n"
                                        "[HEX\n1B 40\n"
                                        "[CON\nticket.txt\n"
                                        "[MES] done\n");

    ASSERT_TRUE(runScript(main));
    const std::string expected =
        kStatusRequest + kIdentityRequest + "\x1b\x40" + "Line\n" + "Line\n";
    EXPECT_TRUE(printer.waitForReceived(expected.size(), kWaitMs));
    EXPECT_EQ(printer.received(), expected);
    EXPECT_EQ(console.list.items, (std::vector<std::string>{"_SIM (00)", "done"}));
    EXPECT_FALSE(portRecord(1).ScriptOpen);
}

TEST_F(ScriptOverPty, AStatusMismatchEndsTheScriptBeforeItsNextLine) {
    printer.addRule(kStatusRequest, "\x15");
    ASSERT_TRUE(openPort());
    const std::string main = home.write("main.txt",
                                        "[EXP\n06\n[UTI\nSETU RHEX\n[STA\nON 1D 72 01\n"
                                        "[HEX\n1B 40\n");

    ASSERT_TRUE(runScript(main));
    EXPECT_EQ(printer.received(), kStatusRequest);
    EXPECT_EQ(console.list.items,
              (std::vector<std::string>{"Status Error15",
                                        "Error or operator initiated cancel on line  6"}));
}

TEST_F(ScriptOverPty, AReplyShorterThanItsCountShowsItsTrueCountAtTheTimeOutAndNothingLater) {
    const std::string reply = "ABCDEFGHIJKLMNOPQ"; // 17 of the 20 bytes waited for
    printer.addRule(kIdentityRequest, reply);
    ASSERT_TRUE(openPort());
    // The delay outlasts the serial read's own time-out (3 s), after which a byte still held
    // by it would come in as unasked data.
    const std::string main = home.write("main.txt",
                                        "[UTI\nTIME INIT\nTIME TOUT 3\n"
                                        "[WAI\nRCVT (20) 1D 49 40 27\n"
                                        "[DEL\n35\n");

    ASSERT_TRUE(runScript(main));
    EXPECT_EQ(console.list.items, (std::vector<std::string>{"Total Rcv'd: 17 of  20", "Time out"}));
    EXPECT_EQ(portRecord(1).RecvCount, 17);
    EXPECT_EQ(portRecord(1).RecvText, reply);
    EXPECT_EQ(printer.received(), kIdentityRequest);
}

} // namespace
