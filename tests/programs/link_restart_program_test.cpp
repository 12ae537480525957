// pelcor in auto mode with a step that closes its port's link and opens it again: a clear, COMM
// AOFF then AON, a reset (the link watchdog restarts the link), the restart at the end of a flash
// or boot download.
// When the link does not come back the run fails on that step's line with the port's reason,
// whatever follows the step; when it does come back the run succeeds. Work handed to a port the
// script switched off says that the port is off.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/programs/flash_download_check.h"
#include "tests/programs/pelcor_folder.h"
#include "tests/sim/link_io.h"
#include "tests/support/held_open.h"
#include "tests/support/within.h"

namespace {

using flashcheck::kReset;

// Only catches a program that does not end: a watchdog that gives up takes about 15 s.
constexpr int kEndMs = 40000;
constexpr int kWaitMs = 10000;
// The watchdog opens a serial port again 4 s after it closed it, which it does after the reset.
constexpr int64_t kSerialRestartMs = 4000;

enum class Link { Pty, Tcp };

void PrintTo(Link link, std::ostream* os) { *os << (link == Link::Pty ? "pty" : "TCP"); }

// The port's reasons when its printer is gone: the device node of the pty has gone with it; a
// TCP printer refuses the connection. A restart by the watchdog tries the open six times.
const char* const kPtyGone = "Port: 1.  Invalid Handle: 2";
const char* const kTcpGone = "Port: 1.  TCP Connect Error: 10061";
const char* const kPtyNotBack = "Unable to re-establish COM Link: Invalid Handle: 2";

// pelcor run on a script whose printer goes away while the run goes on: a printer on a pty ends
// when the test says so, and the device name COM1 stands for goes with it (a link in the program
// folder, so that a pty another test opens meanwhile is never taken for it); a TCP printer stops
// listening once the program has closed its connection.
class LinkRestartRun : protected PelcorFolder {
protected:
    void serve(Link link) {
        link_ = link;
        if (link == Link::Pty) {
            printer.servePty(pty.masterFd());
            std::filesystem::create_symlink(pty.slavePath(), home.file("printer"));
            home.write("devices.ini", "[Devices]\r\nCOM1=" + home.file("printer") + "\r\n");
            home.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\n");
            return;
        }
        printer.setListenOnce(true);
        const uint16_t port = printer.listenTcpOnFourDigitPort();
        ASSERT_NE(port, 0);
        home.write("Startup.ini", "[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", ON\r\n");
    }

    void start(const std::string& argument) {
        pelcor_.emplace(PELCOR_PATH, "PELCOR_HOME", home.path(), std::vector<std::string>{argument});
        ASSERT_TRUE(pelcor_->started());
    }

    // Once the printer has got `bytes`: the printer on a pty goes as soon as the program has let
    // go of its port (`atClose`), or at once.
    void printerGoesAfter(const std::string& bytes, bool atClose) {
        ASSERT_TRUE(testsupport::within(kWaitMs, [&] { return printer.received().find(bytes) != std::string::npos; }))
            << pelcor_->errorOutput();
        if (link_ != Link::Pty)
            return;
        if (atClose) {
            ASSERT_TRUE(testsupport::within(kWaitMs, [&] { return !testsupport::heldOpen(pty.slavePath()); }))
                << pelcor_->errorOutput();
        }
        printer.stop();
        std::filesystem::remove(home.file("printer"));
        pty.closeMaster();
    }

    std::optional<int> end() {
        const std::optional<int> status = pelcor_->exitWithin(kEndMs);
        errors = pelcor_->errorOutput();
        return status;
    }

    const char* goneReason() const { return link_ == Link::Pty ? kPtyGone : kTcpGone; }

private:
    Link link_ = Link::Pty;
    std::optional<testsupport::ProgramProcess> pelcor_;
};

struct SwitchStep {
    const char* name;
    const char* lines; // after "[HEX" / "40"; the step that fails is the last of them
    int line;
};

const SwitchStep kSwitchSteps[] = {
    {"Clear", "[POR\r\nCLEAR\r\n", 4},
    {"OffThenOn", "[UTI\r\nCOMM AOFF\r\nDLAY 20\r\nCOMM AON\r\n", 6},
};

struct AfterStep {
    const char* name;
    const char* lines;
};

const AfterStep kAfterSteps[] = {
    {"AsTheLastStep", ""},
    {"BeforeADelay", "[UTI\r\nDLAY 5\r\n"},
    {"BeforeASend", "[HEX\r\n41\r\n"},
};

void PrintTo(const SwitchStep& step, std::ostream* os) { *os << step.name; }
void PrintTo(const AfterStep& after, std::ostream* os) { *os << after.name; }

class LinkNotBackAfterASwitch : public ::testing::TestWithParam<std::tuple<Link, SwitchStep, AfterStep>>,
                                protected LinkRestartRun {};

TEST_P(LinkNotBackAfterASwitch, FailsTheRunOnTheSwitchLineWithThePortsReason) {
    const auto& [link, step, after] = GetParam();
    serve(link);
    home.write("switch.txt", std::string("[HEX\r\n40\r\n") + step.lines + after.lines);
    start("switch.txt");
    printerGoesAfter("@", true);

    EXPECT_EQ(end(), 1) << errors;
    EXPECT_EQ(errors, "pelcor: script " + home.file("switch.txt") + " stopped on line " + std::to_string(step.line) +
                          ": " + goneReason() + "\n");
    EXPECT_EQ(printer.received().find('A'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkNotBackAfterASwitch,
                         ::testing::Combine(::testing::Values(Link::Pty, Link::Tcp), ::testing::ValuesIn(kSwitchSteps),
                                            ::testing::ValuesIn(kAfterSteps)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Link::Pty ? "Pty" : "Tcp") +
                                    std::get<1>(info.param).name + std::get<2>(info.param).name;
                         });

class SendOnASwitchedOffPort : public ::testing::TestWithParam<Link>, protected LinkRestartRun {};

TEST_P(SendOnASwitchedOffPort, StopsTheRunOnTheSendSayingThePortIsOff) {
    serve(GetParam());
    home.write("off.txt", "[UTI\r\nCOMM AOFF\r\n[HEX\r\n41\r\n");
    start("off.txt");

    EXPECT_EQ(end(), 1) << errors;
    EXPECT_EQ(errors, "pelcor: script " + home.file("off.txt") + " stopped on line 4: Port  1 is Off\n");
    EXPECT_EQ(printer.received(), "");
}

INSTANTIATE_TEST_SUITE_P(Links, SendOnASwitchedOffPort, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto& info) { return std::string(info.param == Link::Pty ? "Pty" : "Tcp"); });

// The watchdog restarts the link after a reset, a flash, a boot or an image-bank download; the
// printer on the pty either comes back or is gone once it has the last bytes of the run: the
// reset, or the boot file, after which the printer restarts by itself, or the image bank, which it
// answers with its status first (it goes once the program has let go of the port).
const std::string kLoader = flashcheck::flashImage(1).substr(0, 300);
const std::string kBank = flashcheck::flashImage(1).substr(0, 256);

struct Restart {
    const char* name;
    const char* file; // on the command line
    const char* contents;
    const std::string* last;
    // When the printer is gone: standard error is "pelcor: " `before` <the file's path> `after`
    // <the port's reason>. Nothing when it comes back, and the run succeeds.
    const char* before;
    const char* after;
    bool goneAtClose = false;
};

const char* const kResetJob = "[HEX\r\n1B 40\r\n[RES\r\n";
const char* const kFlashJob = "[FLA\r\nfw.bin\r\n";
const char* const kBootJob = "[BOO\r\nloader.pbt\r\n";

const Restart kRestarts[] = {
    {"ResetAsTheLastStepPrinterBack", "job.txt", kResetJob, &kReset, nullptr, nullptr},
    {"ResetAsTheLastStepPrinterGone", "job.txt", kResetJob, &kReset, "script ", " stopped on line 3: "},
    {"ResetWithALineAfterPrinterGone", "job.txt", "[HEX\r\n1B 40\r\n[RES\r\n[MES\r\nhello\r\n", &kReset,
     "script ", " stopped on line 3: "},
    {"FlashPrinterBack", "flash.txt", kFlashJob, &kReset, nullptr, nullptr},
    {"FlashPrinterGone", "flash.txt", kFlashJob, &kReset, "script ", " stopped on line 2: "},
    {"FlashFromTheCommandLinePrinterGone", "fw.bin", nullptr, &kReset, "Port 1 Download File ", ": "},
    {"BootPrinterBack", "boot.txt", kBootJob, &kLoader, nullptr, nullptr},
    {"BootPrinterGone", "boot.txt", kBootJob, &kLoader, "script ", " stopped on line 2: "},
    {"BankFromTheCommandLinePrinterBack", "bank.ib2", nullptr, &kBank, nullptr, nullptr},
    {"BankFromTheCommandLinePrinterGone", "bank.ib2", nullptr, &kBank, "Port 1 Download File ", ": ", true},
};

void PrintTo(const Restart& c, std::ostream* os) { *os << c.name; }

class LinkRestartAfterAReset : public ::testing::TestWithParam<Restart>, protected LinkRestartRun {};

TEST_P(LinkRestartAfterAReset, TheRunEndsWithTheRestartsOutcome) {
    const Restart& c = GetParam();
    const bool gone = c.before != nullptr;
    printer.enableDownloads();
    serve(Link::Pty);
    home.write("fw.bin", flashcheck::flashImage(1));
    home.write("loader.pbt", kLoader);
    home.write("bank.ib2", kBank);
    if (c.contents)
        home.write(c.file, c.contents);
    start(c.file);
    if (gone)
        printerGoesAfter(*c.last, c.goneAtClose);

    EXPECT_EQ(end(), gone ? 1 : 0) << errors;
    if (gone) {
        EXPECT_EQ(errors, std::string("pelcor: ") + c.before + home.file(c.file) + c.after + kPtyNotBack + "\n");
    } else {
        EXPECT_EQ(errors, "");
        ASSERT_TRUE(printer.received().ends_with(*c.last));
        // The run ended once the watchdog had opened the port again, seconds after the restart.
        EXPECT_GE(sim::steadyMs() - printer.writes().back().atMs, kSerialRestartMs);
    }
}

INSTANTIATE_TEST_SUITE_P(Restarts, LinkRestartAfterAReset, ::testing::ValuesIn(kRestarts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
