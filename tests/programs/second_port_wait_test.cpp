// How pelcor's auto mode ends a script whose wait runs on its second port (COMM SEC: the first
// server line of Startup.ini), run as a user runs it: a wait that times out, a reply that stops
// half-way and a client that goes away during the wait each fail the run with 1, naming the
// script, the wait's line and the second port's cause on standard error. A capture file the
// script cannot open fails the run the same way, while the script still sends what follows it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "tests/programs/pelcor_folder.h"
#include "tests/support/program_process.h"

namespace {

constexpr int kEndMs = 20000;
const std::string kFirst("\x1B\x40", 2);
const std::string kLast("\x1B\x41", 2);
const std::string kQuery("\x1D\x7A\x01", 3);

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How the client on the second port behaves.
enum class Client {
    None,      // nobody connects
    Silent,    // connects and sends nothing
    SendsHalf, // connects and sends 4 of the 10 bytes waited for
    GoesAway,  // connects, and closes the link once the wait has begun
};

struct SecondPortWait {
    const char* name;
    Client client;
    const char* waitLine; // line 11 of the script
    const char* reason;   // on standard error
    bool scriptGoesOn;    // the wait's time-out lets the script send its last line
};

// The script: 1B 40 to the printer on COM1, a pause in which the client connects, then on the
// second port a four-second receive time-out, a preset count of 10 and the wait of line 11;
// back on COM1 it sends 1B 41.
constexpr int kPauseMs = 1500;
std::string scriptWith(const std::string& waitLine) {
    return "[HEX\r\n1B 40\r\n[DEL\r\n15\r\n[UTI\r\nCOMM SEC\r\nTIME TOUT 40\r\nSETU WANU 10\r\n"
           "SETU WRIN 10\r\n[WAI\r\n" +
           waitLine + "\r\n[UTI\r\nCOMM PRI\r\n[HEX\r\n1B 41\r\n";
}

// COM1 on the pty to the printer, and the server line on a port of this test's own.
class WithSecondPort : protected PelcorFolder {
protected:
    uint16_t serverPort() const { return static_cast<uint16_t>(20000 + ::getpid() % 20000); }

    void writeStartup() {
        serveOnCom1();
        home.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\nSECONDARY=SERVER, 127.0.0.1, " +
                                      std::to_string(serverPort()) + ", ON\r\n");
    }
};

class PelcorSecondPort : public ::testing::TestWithParam<SecondPortWait>, protected WithSecondPort {
protected:
    sim::SimPrinter client;
};

TEST_P(PelcorSecondPort, AFailedWaitFailsTheRunWithTheLineAndTheCause) {
    const SecondPortWait& c = GetParam();
    writeStartup();
    home.write("job.txt", scriptWith(c.waitLine));
    client.setSilent(true);

    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", home.path(), {"job.txt"});
    ASSERT_TRUE(pelcor.started());
    if (c.client != Client::None)
        ASSERT_TRUE(client.connectTcp(serverPort(), 5000));
    if (c.client == Client::SendsHalf)
        ASSERT_TRUE(client.send("\x01\x02\x03\x04"));
    if (c.client == Client::GoesAway) {
        // The wait begins after the pause that follows 1B 40, and would time out 4 s later.
        ASSERT_TRUE(printer.waitForReceived(kFirst.size(), 10000));
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs + 1000));
        client.dropLink();
    }
    const std::optional<int> status = pelcor.exitWithin(kEndMs);
    const std::string errors = pelcor.errorOutput();
    EXPECT_EQ(status, 1) << errors;
    EXPECT_TRUE(contains(errors, "job.txt ")) << errors;
    EXPECT_TRUE(contains(errors, c.reason)) << errors;
    if (c.client == Client::GoesAway)
        EXPECT_FALSE(contains(errors, "Time out")) << errors;
    EXPECT_EQ(printer.received(), c.scriptGoesOn ? kFirst + kLast : kFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, PelcorSecondPort,
    ::testing::Values(
        // A receive time-out once data has come (or for an image, whose wait is timed from its
        // start) lets the script go on; the run fails at its end.
        SecondPortWait{"AnImageNoClientSends", Client::None, "SRVI", "timed out on line 11: Port 2: Time out", true},
        SecondPortWait{"AReplyTheClientNeverSends", Client::Silent, "RCVT (5)",
                       "stopped on line 11: Port 2: Time out", false},
        SecondPortWait{"AReplyThatStopsHalfWay", Client::SendsHalf, "RCVT (10)",
                       "timed out on line 11: Port 2: Time out", true},
        SecondPortWait{"AClientThatGoesAway", Client::GoesAway, "RCVT (5)", "stopped on line 11: Port 2: ", false},
        // The request goes out before the reply is waited for: a write the link refuses.
        SecondPortWait{"ARequestThatCannotGoOut", Client::Silent, "RCVT (5) 1D 7A 01", "stopped on line 11: Port 2: ",
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

struct CaptureFile {
    const char* name;
    const char* setup;  // the lines after SETU RHEX (line 2) that open capture files; HOME/ is the
                        // program folder
    int status;
    const char* where;  // on standard error; "" for a good run
    const char* why;
};

class PelcorCaptureFile : public ::testing::TestWithParam<CaptureFile>, protected WithSecondPort {};

TEST_P(PelcorCaptureFile, ACaptureFileThatCannotBeOpenedFailsTheRunAfterItsLastLine) {
    const CaptureFile& c = GetParam();
    writeStartup();
    home.write("afile", "not a folder");
    home.write("afolder/kept.txt", "");
    printer.addRule(kQuery, "\x05\x06\x07");
    std::string setup = c.setup;
    for (size_t at = setup.find("HOME/"); at != std::string::npos; at = setup.find("HOME/"))
        setup.replace(at, 4, home.path());
    home.write("job.txt", "[UTI\r\nSETU RHEX\r\n" + setup +
                              "[WAI\r\nRCVT (3) 1D 7A 01\r\n[UTI\r\nSETU FILC\r\n[HEX\r\n1B 41\r\n");
    EXPECT_EQ(run("job.txt", kEndMs), c.status) << errors;
    if (c.status == 0) {
        EXPECT_EQ(errors, "");
        EXPECT_EQ(testsupport::TempFolder::read(home.file("cap.bin")), "\x05\x06\x07");
    } else {
        EXPECT_TRUE(contains(errors, std::string("job.txt failed on line ") + c.where)) << errors;
        EXPECT_TRUE(contains(errors, c.why)) << errors;
    }
    // What the printer is sent does not change: the script goes on to its end.
    EXPECT_TRUE(printer.waitForReceived(kQuery.size() + kLast.size(), 2000));
    EXPECT_EQ(printer.received(), kQuery + kLast);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PelcorCaptureFile,
    ::testing::Values(
        CaptureFile{"Opened", "SETU FILO cap.bin\r\n", 0, "", ""},
        CaptureFile{"ThroughARegularFile", "SETU FILO afile/cap.bin\r\n", 1, "3: capture file ",
                    "afile/cap.bin: Open File Error: "},
        CaptureFile{"AFolder", "SETU FILO afolder\r\n", 1, "3: capture file ", "afolder: Open File Error: "},
        // The first failure the script went on past is the run's reason.
        CaptureFile{"TwoThatCannotBeOpened", "SETU FILO afile/cap.bin\r\nSETU FILO afolder\r\n", 1,
                    "3: capture file ", "afile/cap.bin: Open File Error: "},
        // Opened for the second port, the capture file is still the script's failure.
        CaptureFile{"OnTheSecondPort", "COMM SEC\r\nSETU FILO HOME/afile/cap.bin\r\nCOMM PRI\r\n", 1,
                    "4: capture file ", "afile/cap.bin: Open File Error: "}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
