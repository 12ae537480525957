/*
 * Runs pelcor as a separate process on a temporary program folder. One test checks that a second
 * instance on the same folder exits at once with status 0, saying it is already running, while the
 * first keeps going. The other names a logo file on the command line and checks that the TCP
 * printer gets exactly its bytes and the run exits with status 0.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/sim/sim_printer.h"
#include "tests/support/program_process.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(PelcorProgram, ASecondInstanceEndsAtOnceWhileTheFirstRuns) {
    testsupport::TempFolder folder;
    testsupport::ProgramProcess first(PELCOR_PATH, "PELCOR_HOME", folder.path());
    ASSERT_TRUE(first.started());
    // The first instance must still be alive after 1.5 s, so the second meets a running instance.
    EXPECT_FALSE(first.exitWithin(1500)) << "the first instance ended: " << first.errorOutput();

    testsupport::ProgramProcess second(PELCOR_PATH, "PELCOR_HOME", folder.path());
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.exitWithin(10000), 0);
    EXPECT_NE(second.errorOutput().find("already running"), std::string::npos);
}

TEST(PelcorProgram, AFileOnTheCommandLineIsSentAtOnce) {
    // A logo file named on the command line goes out through the download, to the TCP printer
    // of Startup.ini; the unattended run then ends with the download's good status.
    testsupport::TempFolder folder;
    sim::SimPrinter printer;
    uint16_t port = 0;
    for (int attempt = 0; attempt < 50 && port == 0; ++attempt) {
        // Ports fall in 4100..9099 and depend on the process id, so parallel test processes tend
        // to differ; pid 1000 gives 4100 + 41000 % 5000 = 5100 on attempt 0, 5113 on attempt 1.
        const auto candidate = static_cast<uint16_t>(4100 + (::getpid() * 41 + attempt * 13) % 5000);
        // Only a listen on exactly the candidate port counts; any other return moves on to the
        // next attempt.
        if (printer.listenTcp(candidate) == candidate)
            port = candidate;
    }
    ASSERT_NE(port, 0);
    folder.write("Startup.ini", "[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", ON\r\n");
    std::string logo;
    for (int i = 0; i < 600; ++i)
        logo += static_cast<char>(i * 7);
    folder.write("my logo.lgo", logo);

    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.path(), {"my logo.lgo"});
    ASSERT_TRUE(pelcor.started());
    EXPECT_TRUE(printer.waitForReceived(logo.size(), 20000)) << pelcor.errorOutput();
    EXPECT_EQ(printer.received(), logo);
    EXPECT_EQ(pelcor.exitWithin(10000), 0) << pelcor.errorOutput();
}

} // namespace
