// pelcor in auto mode, run as a user runs it (a script on the command line), against the
// simulated printer over a pty (COM1) or loopback TCP: what reaches the printer, the exit status
// and what the program says on standard error.

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>

#include "tests/programs/pelcor_folder.h"

namespace {

// Generous: it only catches a program that does not end.
constexpr int kEndMs = 30000;

enum class Link { Pty, Tcp };

std::string linkName(const testing::TestParamInfo<Link>& info) { return info.param == Link::Pty ? "Pty" : "Tcp"; }

const std::string kReset("\x1D\xFF", 2);

// A flash image of `sectors` 64 KiB sectors whose bytes differ from block to block.
std::string flashImage(int sectors) {
    std::string image(static_cast<size_t>(sectors) * 65536, '\0');
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return image;
}

// pelcor's program folder with one port line, COM1 on a pty or a TCP client line, to the
// simulated printer; the printer runs the printer side of the downloads.
class PelcorUnattended : public ::testing::TestWithParam<Link>, protected PelcorFolder {
protected:
    PelcorUnattended() { connect(GetParam(), "ON"); }

    void connect(Link link, const std::string& state) {
        printer.enableDownloads();
        if (link == Link::Pty) {
            printer.servePty(pty.masterFd());
            home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
            home.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, " + state + "\r\n");
        } else {
            const uint16_t port = listenOnFourDigitPort();
            home.write("Startup.ini",
                       "[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", " + state + "\r\n");
        }
    }

    // The TCP port of a client line is read from its last four characters: the printer listens
    // on a free four-digit port.
    uint16_t listenOnFourDigitPort() {
        for (int attempt = 0; attempt < 50; ++attempt) {
            const auto candidate = static_cast<uint16_t>(1100 + (::getpid() * 37 + attempt * 211) % 8800);
            if (printer.listenTcp(candidate) == candidate)
                return candidate;
        }
        ADD_FAILURE() << "no free loopback port";
        return 0;
    }

    std::optional<int> run(const std::string& arguments) { return PelcorFolder::run(arguments, kEndMs); }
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

TEST_P(PelcorUnattendedOverPty, ARunThatCannotStartEndsNonZeroWithItsReason) {
    const struct {
        const char* portState;
        const char* arguments;
        int status;
        const char* reason;
    } cases[] = {
        {"ON", "nosuch.txt", 2, "nosuch.txt"},
        {"OFF", "job.txt", 3, "Port  1 is Off"},
        {"ON", "job.xyz", 1, "nothing was started"},
    };
    home.write("job.txt", "[HEX\r\n1B 40\r\n");
    for (const auto& c : cases) {
        home.write("Startup.ini", std::string("[Communication]\r\nCOM1=115200, DTR, ") + c.portState + "\r\n");
        EXPECT_EQ(run(c.arguments), c.status) << c.arguments;
        EXPECT_NE(errors.find(std::string("pelcor: ")), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
    }
    EXPECT_EQ(printer.received(), "");
}

INSTANTIATE_TEST_SUITE_P(Pty, PelcorUnattendedOverPty, ::testing::Values(Link::Pty), linkName);

} // namespace
