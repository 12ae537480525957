// A script that closes and opens its own port again (PORT CLEAR, COMM AOFF then AON) goes on over
// the reopened link, on a TCP printer as on a serial one, whether the switch is its first step
// or follows other work: no drop is reported, the run succeeds and the port is left ON.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "tests/programs/pelcor_folder.h"

namespace {

// Only catches a program that does not end: a clear pauses 4 s, a TCP open 1 s.
constexpr int kEndMs = 40000;

enum class Link { Serial, Tcp };

struct SwitchCase {
    const char* name;
    const char* steps;   // the script up to the switch and the switch itself
    const char* before;  // what those steps print
};

const SwitchCase kSwitches[] = {
    {"ClearFirst", "[POR\r\nCLEAR\r\n", ""},
    {"OffAndOnFirst", "[UTI\r\nCOMM AOFF\r\nCOMM AON\r\n", ""},
    {"ClearAfterData", "[HEX\r\n40\r\n[POR\r\nCLEAR\r\n", "@"},
    {"OffAndOnAfterData", "[HEX\r\n40\r\n[UTI\r\nCOMM AOFF\r\nCOMM AON\r\n", "@"},
};

void PrintTo(Link link, std::ostream* os) { *os << (link == Link::Serial ? "serial" : "TCP"); }
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

// What the printer got, without the force stops that end a read armed when its port closed.
std::string withoutForceStops(std::string bytes) {
    const std::string forceStop("\x1d\x04\x01", 3);
    for (size_t at = bytes.find(forceStop); at != std::string::npos; at = bytes.find(forceStop))
        bytes.erase(at, forceStop.size());
    return bytes;
}

class ScriptPortSwitch : public ::testing::TestWithParam<std::tuple<Link, SwitchCase>>,
                         protected PelcorFolder {};

TEST_P(ScriptPortSwitch, TheScriptGoesOnOverTheReopenedPortAndLeavesItOn) {
    const auto& [link, c] = GetParam();
    if (link == Link::Serial) {
        serveOnCom1();
    } else {
        const uint16_t port = printer.listenTcpOnFourDigitPort();
        ASSERT_NE(port, 0);
        home.write("Startup.ini", "[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", ON\r\n");
    }
    // A last COMM AON changes nothing on a port that is ON; one left OFF would be opened again
    // by it, a connection more for a TCP printer.
    home.write("switch.txt", std::string(c.steps) + "[HEX\r\n41\r\n[UTI\r\nCOMM AON\r\n");

    EXPECT_EQ(run("switch.txt", kEndMs), 0) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(withoutForceStops(printer.received()), std::string(c.before) + "A");
    if (link == Link::Tcp) {
        EXPECT_EQ(printer.connections(), 2); // the first open and the script's own reopen
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, ScriptPortSwitch, ::testing::Combine(::testing::Values(Link::Serial, Link::Tcp), ::testing::ValuesIn(kSwitches)),
    [](const ::testing::TestParamInfo<std::tuple<Link, SwitchCase>>& info) {
        return std::string(std::get<0>(info.param) == Link::Serial ? "Serial" : "Tcp") +
               std::get<1>(info.param).name;
    });

} // namespace
