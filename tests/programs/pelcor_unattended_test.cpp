// pelcor in auto mode, run as a user runs it (a script on the command line), against the
// simulated printer over a pty (COM1) or loopback TCP: what reaches the printer, the exit status
// and what the program says on standard error.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/programs/pelcor_folder.h"
#include "tests/sim/hex_bytes.h"
#include "tests/sim/model_printer.h"

namespace {

// Generous: it only catches a program that does not end.
constexpr int kEndMs = 30000;
// What a run may take beyond the waits it is made of: handing the last writes over, closing the
// ports and ending the process, on a busy machine.
constexpr int64_t kEndMarginMs = 3000;
// The receive time-out the scripts below set (TIME TOUT 10).
constexpr int64_t kScriptTimeOutMs = 1000;
// The pause an aborted flash download makes before it ends.
constexpr int64_t kFlashEndPauseMs = 1500;

enum class Link { Pty, Tcp };

std::string linkName(const testing::TestParamInfo<Link>& info) { return info.param == Link::Pty ? "Pty" : "Tcp"; }

const std::string kReset("\x1D\xFF", 2);

// Bytes that differ from one 256-byte block to the next.
std::string patterned(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// A flash image of `sectors` 64 KiB sectors.
std::string flashImage(int sectors) { return patterned(static_cast<size_t>(sectors) * 65536); }

// Takes what arrives at the master side of `pty` as a printer that prints while it reads: one
// read of at most 4 KB, then a pause, until `size` bytes are in or, once `programEnded` is set,
// nothing more comes.
std::string readSlowly(const testsupport::PtyPair& pty, size_t size, const std::atomic<bool>& programEnded) {
    std::string got;
    while (got.size() < size) {
        const bool ended = programEnded;
        const std::string read = pty.readMaster(500, 1);
        if (read.empty() && ended)
            break;
        got += read;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return got;
}

// pelcor's program folder with one port line, COM1 on a pty or a TCP client line, to the
// simulated printer; the printer runs the printer side of the downloads.
class PelcorUnattended : public ::testing::TestWithParam<Link>, protected PelcorFolder {
protected:
    PelcorUnattended() { connect(GetParam(), "ON"); }

    void connect(Link link, const std::string& state) {
        printer.enableDownloads();
        if (link == Link::Pty) {
            serveOnCom1(state);
        } else {
            // The TCP port of a client line is read from its last four characters.
            const uint16_t port = printer.listenTcpOnFourDigitPort();
            EXPECT_NE(port, 0) << "no free loopback port";
            home.write("Startup.ini",
                       "[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", " + state + "\r\n");
        }
    }

    // Runs pelcor with `arguments` to its end; its exit status, nothing when it did not end.
    std::optional<int> run(const std::string& arguments) {
        const std::optional<int> status = PelcorFolder::run(arguments, kEndMs);
        endedAtMs = sim::steadyMs();
        return status;
    }

    // How long the last run went on after the printer's last read (the request it never
    // answered), in milliseconds.
    int64_t msFromLastReadToEnd() const {
        const std::vector<sim::WriteRecord> reads = printer.writes();
        return reads.empty() ? endedAtMs : endedAtMs - reads.back().atMs;
    }

    int64_t endedAtMs = 0;
};

TEST_P(PelcorUnattended, AScriptWhoseLastLineIsDataDeliversItEveryTime) {
    home.write("init.txt", "[HEX\r\n1B 40\r\n");
    for (int runNumber = 1; runNumber <= 10; ++runNumber) {
        const size_t before = printer.received().size();
        ASSERT_EQ(run("init.txt"), 0) << "run " << runNumber << ": " << errors;
        EXPECT_TRUE(printer.waitForReceived(before + 2, 2000)) << "run " << runNumber;
        EXPECT_EQ(printer.received().substr(before), "\x1B\x40") << "run " << runNumber;
    }
}

TEST_P(PelcorUnattended, AFailedRunEndsNonZeroWithItsReason) {
    // A status mismatch stops the script; a reply that never comes ends the wait after the
    // script's receive time-out (1 s) instead of waiting for ever.
    const struct {
        const char* script;
        bool silent;
        const char* reason;
    } cases[] = {
        {"[EXP\r\n06\r\n[STA\r\nON 10 04 01\r\n[HEX\r\n1B 40\r\n", false, "Status Error (16)"},
        {"[UTI\r\nTIME TOUT 10\r\n[WAI\r\nRCVT (1) 10 04 01\r\n[HEX\r\n1B 40\r\n", true, "Time out"},
    };
    printer.addRule("\x10\x04\x01", "\x16");
    for (const auto& c : cases) {
        printer.setSilent(c.silent);
        const size_t before = printer.received().size();
        home.write("job.txt", c.script);
        EXPECT_EQ(run("job.txt"), 1) << c.script;
        EXPECT_NE(errors.find("pelcor: script"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        // The script stopped at the failure: its last line never went out.
        EXPECT_EQ(printer.received().substr(before), "\x10\x04\x01") << c.script;
        EXPECT_LE(msFromLastReadToEnd(), kScriptTimeOutMs + kEndMarginMs) << c.script;
    }
}

TEST_P(PelcorUnattended, AFetchWithAReceiveTimeOutTakesAMemoryThatComesInPieces) {
    // 300 bytes, then the other 222 half a second later: well within the 5 s time-out,
    // which runs from the start of the wait and from each piece that comes.
    sim::addModelRules(printer, "M420");
    printer.setReplyPieces(300, 500);
    home.write("fetch.txt", "[UTI\r\nTIME TOUT 50\r\nSETU RHEX\r\nSETU FILO nvTemp.dat\r\n"
                            "[WAI\r\nRCVT (522) 1B 4E 56\r\n[UTI\r\nSETU FILC\r\n");
    EXPECT_EQ(run("fetch.txt"), 0) << errors;
    EXPECT_EQ(testsupport::TempFolder::read(home.file("nvTemp.dat")), sim::configurationImage("M420"));
    EXPECT_EQ(printer.received(), sim::kConfigurationRequest);
}

TEST_P(PelcorUnattended, AReplyWaitIsTimedFromItsOwnStart) {
    // TIME TOUT 20: each wait may take two seconds. A status reply and a one-byte reply that
    // come 0.4 s late are taken, and the run succeeds. Later than the time-out, the status check
    // fails on the reply that did not come and stops the script; the one-byte wait shows
    // "Time out", the script goes on, and the run fails.
    const std::string request("\x10\x04\x01", 3);
    const std::string rest("\x1B\x40");
    const char* const status = "[EXP\r\n16\r\n[STA\r\nON 10 04 01\r\n";
    const char* const oneByte = "[WAI\r\nRCVC 10 04 01\r\n";
    const struct {
        const char* wait;
        int replyAfterMs;
        int exitStatus;
        const char* reason;
        bool goesOn;
    } cases[] = {
        {status, 400, 0, "", true},
        {oneByte, 400, 0, "", true},
        {status, 4000, 1, "stopped on line 7: Status Error", false},
        {oneByte, 4000, 1, "timed out on line 5: Time out", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wait) + " answered after " + std::to_string(c.replyAfterMs) + " ms");
        const size_t before = printer.received().size();
        home.write("job.txt", std::string("[UTI\r\nSETU RHEX\r\nTIME TOUT 20\r\n") + c.wait +
                                  "[HEX\r\n1B 40\r\n");
        // The reply goes out only while the run lasts, so that none is left for the next run.
        std::atomic<bool> ended = false;
        std::thread answer([&] {
            while (!ended && !printer.waitForReceived(before + request.size(), 50)) {
            }
            const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.replyAfterMs);
            while (!ended && std::chrono::steady_clock::now() < due)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!ended)
                printer.send("\x16");
        });
        const std::optional<int> exitStatus = run("job.txt");
        ended = true;
        answer.join();
        EXPECT_EQ(exitStatus, c.exitStatus) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        const std::string sent = c.goesOn ? request + rest : request;
        EXPECT_TRUE(printer.waitForReceived(before + sent.size(), 2000));
        EXPECT_EQ(printer.received().substr(before), sent);
    }
}

TEST_P(PelcorUnattended, AResetInTheMiddleOfAScriptGoesOnOnceThePrinterIsBack) {
    // The printer restarts on 1D FF, and over TCP drops the link: the script waits until the
    // link watchdog has opened the port again, then sends its next line.
    home.write("job.txt", "[HEX\r\n1B 40\r\n[RES\r\n[HEX\r\n1B 41\r\n");
    ASSERT_EQ(run("job.txt"), 0) << errors;
    const std::string expected = "\x1B\x40" + kReset + "\x1B\x41";
    EXPECT_TRUE(printer.waitForReceived(expected.size(), 2000));
    EXPECT_EQ(printer.received(), expected);
    const std::vector<sim::WriteRecord> writes = printer.writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().bytes, "\x1B\x41");
    // The watchdog closes the port 800 ms after the reset, and opens it seconds later.
    EXPECT_GE(writes.back().atMs - writes.front().atMs, 800);
    if (GetParam() == Link::Tcp) {
        EXPECT_EQ(printer.connections(), 2);
    }
}

TEST_P(PelcorUnattended, AFlashDownloadToASilentPrinterEndsWithinItsTimeOut) {
    printer.setSilent(true);
    home.write("fw.bin", flashImage(1));
    home.write("flash.txt", "[UTI\r\nTIME TOUT 10\r\n[FLA\r\nfw.bin\r\n");
    EXPECT_EQ(run("flash.txt"), 1);
    EXPECT_NE(errors.find("flash.txt stopped on line 4: Time out"), std::string::npos) << errors;
    // Download mode and the top-sector query, then nothing: no erase was sent.
    EXPECT_EQ(printer.received(), std::string("\x1B\x5B\x7D\x1D\x01", 5));
    EXPECT_LE(msFromLastReadToEnd(), kScriptTimeOutMs + kFlashEndPauseMs + kEndMarginMs);
}

TEST_P(PelcorUnattended, AFlashThePrinterRefusesToEraseEndsWithItsReset) {
    printer.enableDownloads({.eraseReply = '\x15'});
    home.write("fw.bin", flashImage(1));
    home.write("flash.txt", "[FLA\r\nfw.bin\r\n");
    EXPECT_EQ(run("flash.txt"), 1);
    EXPECT_NE(errors.find("flash.txt stopped on line 2: Port 1 Flash Erase Failed"), std::string::npos) << errors;
    // No sector went out; the printer, left in its download mode, is reset before the program
    // ends.
    const std::string wanted = std::string("\x1B\x5B\x7D\x1D\x01\x1D\x0E", 7) + kReset;
    EXPECT_TRUE(printer.waitForReceived(wanted.size(), 2000));
    EXPECT_EQ(sim::hexOf(printer.received()), sim::hexOf(wanted));
    EXPECT_TRUE(printer.downloads().blocks.empty());
}

TEST_P(PelcorUnattended, ALongReplyInHexIsShownWholeAndTheStatusListKeepsItsEnd) {
    // 100,000 bytes in pieces larger than a port's read. The response box shows them all in hex
    // (RESP PRIN prints it); shown in the status list (STAT VIEW), the text keeps its last 149
    // pieces of 55 characters (STAT PRIN prints them, one a line).
    const std::string request("\x1D\x49\x50", 3);
    const std::string reply = patterned(100000);
    printer.setReplyPieces(1500, 1);
    printer.addRule(request, reply);
    home.write("long.txt", "[UTI\r\nSETU RHEX\r\nTIME TOUT 100\r\n[WAI\r\nRCVT (100000) 1D 49 50\r\n"
                           "[UTI\r\nRESP PRIN\r\nSTAT VIEW\r\nSTAT PRIN\r\n");
    ASSERT_EQ(run("long.txt"), 0) << errors;

    const std::string shown = sim::hexOf(reply) + " ";
    const size_t pieces = (shown.size() + 54) / 55;
    std::string statusEnd;
    for (size_t p = (pieces - 149) * 55; p < shown.size(); p += 55)
        statusEnd += shown.substr(p, 55) + "\n";
    const std::string printed = request + shown + "\n" + statusEnd;
    EXPECT_TRUE(printer.waitForReceived(printed.size(), 5000));
    const std::string received = printer.received();
    const auto differ = std::mismatch(printed.begin(), printed.end(), received.begin(), received.end());
    EXPECT_EQ(received.size(), printed.size());
    EXPECT_EQ(differ.first, printed.end()) << "first difference at byte " << (differ.first - printed.begin());
}

INSTANTIATE_TEST_SUITE_P(Links, PelcorUnattended, ::testing::Values(Link::Pty, Link::Tcp), linkName);

class PelcorUnattendedOverPty : public PelcorUnattended {};

TEST_P(PelcorUnattendedOverPty, AOneMebibyteFlashWritesEverySectorThenResets) {
    const std::string image = flashImage(16);
    home.write("fw.bin", image);
    home.write("flash.txt", "[FLA\r\nfw.bin\r\n");
    ASSERT_EQ(run("flash.txt"), 0) << errors;
    ASSERT_TRUE(printer.waitForReceived(printer.received().size(), 1000));
    const sim::DownloadLog log = printer.downloads();
    ASSERT_EQ(log.flash.size(), 16u);
    for (int sector = 0; sector < 16; ++sector)
        EXPECT_EQ(log.flash.at(sector), image.substr(static_cast<size_t>(sector) * 65536, 65536)) << sector;
    EXPECT_EQ(log.badBlocks, 0);
    const std::string received = printer.received();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received.substr(received.size() - 2), kReset);
}

TEST_P(PelcorUnattendedOverPty, ALastLineLargerThanTheLinkBuffersReachesASlowPrinterWhole) {
    // Most of the line is still on its way when the script ends: the program ends only once all
    // of it has gone out.
    testsupport::PtyPair slowLink;
    home.write("devices.ini", "[Devices]\r\nCOM1=" + slowLink.slavePath() + "\r\n");
    const std::string line = patterned(150000);
    home.write("job.txt", "[HEX\r\n" + sim::hexOf(line) + "\r\n");
    std::atomic<bool> programEnded{false};
    std::string got;
    std::thread slowPrinter([&] { got = readSlowly(slowLink, line.size(), programEnded); });
    const std::optional<int> status = run("job.txt");
    programEnded = true;
    slowPrinter.join();
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(got.size(), line.size());
    EXPECT_TRUE(got == line);
}

TEST_P(PelcorUnattendedOverPty, ARunThatCannotStartEndsNonZeroWithItsReason) {
    const struct {
        const char* portState;
        bool deviceMissing; // devices.ini names a COM1 device that does not exist
        const char* arguments;
        int status;
        std::string reason;
    } cases[] = {
        {"ON", false, "nosuch.txt", 2,
         "script " + home.file("nosuch.txt") + " could not be opened: No such file or directory"},
        // Files that no user can open, root included.
        {"ON", false, "afile/job.txt", 2, "script " + home.file("afile/job.txt") + " could not be opened: Not a directory"},
        {"ON", false, "afolder.txt", 2, "script " + home.file("afolder.txt") + " could not be opened: Is a directory"},
        {"OFF", false, "job.txt", 3, "Port  1 is Off"},
        {"ON", false, "job.xyz", 1, "nothing was started"},
        // The port is off because it could not be opened: the reason says why not.
        {"ON", true, "job.txt", 3, "Port  1 is Off (opening it at start failed: Port: 1.  "},
    };
    home.write("job.txt", "[HEX\r\n1B 40\r\n");
    home.write("afile", "[HEX\r\n1B 40\r\n");
    home.write("afolder.txt/job.txt", "[HEX\r\n1B 40\r\n");
    const std::string devices = testsupport::TempFolder::read(home.file("devices.ini"));
    for (const auto& c : cases) {
        home.write("devices.ini", c.deviceMissing ? "[Devices]\r\nCOM1=" + home.file("nodevice") + "\r\n" : devices);
        home.write("Startup.ini", std::string("[Communication]\r\nCOM1=115200, DTR, ") + c.portState + "\r\n");
        EXPECT_EQ(run(c.arguments), c.status) << c.arguments;
        EXPECT_NE(errors.find(std::string("pelcor: ")), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
    }
    EXPECT_EQ(printer.received(), "");
}

INSTANTIATE_TEST_SUITE_P(Pty, PelcorUnattendedOverPty, ::testing::Values(Link::Pty), linkName);

} // namespace
