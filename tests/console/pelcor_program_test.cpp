/*
 * Runs the built pelcor program as a child process, offscreen, with a temporary folder as both its
 * runtime folder and its program folder. PelcorProcess spawns it with posix_spawn, sends its
 * standard output to /dev/null and keeps the read end of a pipe on its standard error for
 * messages; the destructor kills and reaps a child still running. One test starts two instances on
 * one folder and expects the second to end at once with status 0 and an "already running" message.
 * The other names a logo file on the command line and expects its bytes at a simulated TCP printer
 * while the program stays up.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/sim/sim_printer.h"
#include "tests/support/loopback.h"
#include "tests/support/temp_folder.h"

namespace {

// The pelcor program with its own runtime and program folders, offscreen.
class PelcorProcess {
public:
    // The child gets this process's environment with three entries appended; envp points into
    // these strings, so they must live until posix_spawn returns.
    PelcorProcess(const std::string& folder, const std::string& commandLine = {}) {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
            environment.emplace_back(*e);
        environment.push_back("XDG_RUNTIME_DIR=" + folder);
        environment.push_back("PELCOR_HOME=" + folder);
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        int err[2];
        // If the pipe cannot be made, pid_ stays -1 and started() reports false. O_CLOEXEC keeps
        // both ends out of the child; the dup2 below gives the child a standard error without that
        // flag.
        if (::pipe2(err, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        std::string program = PELCOR_PATH;
        std::string argument = commandLine;
        // With no command line the second slot is the null that ends the list, so the program sees
        // no argument.
        char* argv[] = {program.data(), commandLine.empty() ? nullptr : argument.data(), nullptr};
        if (posix_spawn(&pid_, PELCOR_PATH, &actions, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(err[1]);
        err_ = err[0];
    }
    ~PelcorProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (err_ >= 0)
            ::close(err_);
    }

    bool started() const { return pid_ > 0; }

    // The exit status once the program has ended within `ms`; nothing while it still runs.
    std::optional<int> exitWithin(int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // Polls without blocking every 20 ms; a reaped child sets pid_ to -1 so the destructor
            // sends no kill, and an end other than a normal exit reports -1.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    std::string errorOutput() { return testsupport::readFor(err_, 1000, 1); }

private:
    pid_t pid_ = -1;
    int err_ = -1;
};

TEST(PelcorProgram, ASecondInstanceEndsAtOnceWhileTheFirstRuns) {
    testsupport::TempFolder folder;
    PelcorProcess first(folder.path());
    ASSERT_TRUE(first.started());
    // An empty optional means the first instance is still running after 1.5 s.
    EXPECT_FALSE(first.exitWithin(1500)) << "the first instance ended: " << first.errorOutput();

    // Same folder, so the second instance sees the same runtime folder as the first.
    PelcorProcess second(folder.path());
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.exitWithin(10000), 0);
    EXPECT_NE(second.errorOutput().find("already running"), std::string::npos);
}

TEST(PelcorProgram, AFileOnTheCommandLineIsSentAtOnce) {
    // A logo file named on the command line goes out through the download, to the TCP printer
    // of Startup.ini; the program then goes on running.
    testsupport::TempFolder folder;
    sim::SimPrinter printer;
    uint16_t port = 0;
    for (int attempt = 0; attempt < 50 && port == 0; ++attempt) {
        // Candidates lie in 4100 to 9099 and vary with the process id, so parallel test runs try
        // different ports; a port counts only if the printer listens on that very number.
        const auto candidate = static_cast<uint16_t>(4100 + (::getpid() * 41 + attempt * 13) % 5000);
        if (printer.listenTcp(candidate) == candidate)
            port = candidate;
    }
    ASSERT_NE(port, 0);
    folder.write("Startup.ini", "[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", ON\r\n");
    std::string logo;
    for (int i = 0; i < 600; ++i)
        logo += static_cast<char>(i * 7);
    // A name with a space checks that the whole name arrives as one argument.
    folder.write("my logo.lgo", logo);

    PelcorProcess pelcor(folder.path(), "my logo.lgo");
    ASSERT_TRUE(pelcor.started());
    EXPECT_TRUE(printer.waitForReceived(logo.size(), 20000)) << pelcor.errorOutput();
    EXPECT_EQ(printer.received(), logo);
    EXPECT_FALSE(pelcor.exitWithin(300));
}

} // namespace
