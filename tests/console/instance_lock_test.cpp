/*
 * Checks that InstanceLock lets only the first holder of a lock file run, both within one process
 * and across real processes. PelcorProcess spawns the program with its runtime and home folders
 * pointed at a temp folder, so two instances started on the same folder contend for one lock. It
 * collects the child's standard error through a pipe.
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

#include "console/instance_lock.h"
#include "tests/support/loopback.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(InstanceLock, OnlyTheFirstHolderRunsUntilItEnds) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("pelcor.lock");
    {
        // While first holds the path, a second lock on the same path in the same process sees
        // another instance.
        const InstanceLock first(path);
        EXPECT_FALSE(first.otherInstanceRuns());
        const InstanceLock second(path);
        EXPECT_TRUE(second.otherInstanceRuns());
    }
    // Destroying both releases the lock, so a new holder runs.
    const InstanceLock afterwards(path);
    EXPECT_FALSE(afterwards.otherInstanceRuns());
}

TEST(InstanceLock, ALockFileThatCannotBeMadeStopsNobody) {
    // A lock that cannot be created reports no other instance, so startup goes on.
    const InstanceLock lock("/nonexistent-folder/pelcor.lock");
    EXPECT_FALSE(lock.otherInstanceRuns());
}

// The pelcor program with its own runtime and program folders, offscreen.
class PelcorProcess {
public:
    explicit PelcorProcess(const std::string& folder) {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
            environment.emplace_back(*e);
        environment.push_back("XDG_RUNTIME_DIR=" + folder);
        environment.push_back("PELCOR_HOME=" + folder);
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        // envp points into the strings of environment, which stay alive until after posix_spawn
        // has used them.
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        int err[2];
        // The pipe is close-on-exec, so the child keeps only the copy duplicated onto its standard
        // error; if the pipe cannot be made, nothing is spawned and started() is false.
        if (::pipe2(err, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        std::string program = PELCOR_PATH;
        char* argv[] = {program.data(), nullptr};
        if (posix_spawn(&pid_, PELCOR_PATH, &actions, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(err[1]);
        err_ = err[0];
    }
    ~PelcorProcess() {
        // A child still running is killed and reaped so that no process outlives the test.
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
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once reaped, pid_ is cleared so the destructor neither kills it nor waits on it
                // again.
                pid_ = -1;
                // A child ended by a signal yields -1.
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

TEST(InstanceLock, ASecondPelcorEndsAtOnceWhileTheFirstRuns) {
    testsupport::TempFolder folder;
    PelcorProcess first(folder.path());
    ASSERT_TRUE(first.started());
    // The first instance must still be running after 1.5 s before the second one starts.
    EXPECT_FALSE(first.exitWithin(1500)) << "the first instance ended: " << first.errorOutput();

    PelcorProcess second(folder.path());
    ASSERT_TRUE(second.started());
    // The second instance ends on its own with status 0 and says why on standard error.
    EXPECT_EQ(second.exitWithin(10000), 0);
    EXPECT_NE(second.errorOutput().find("already running"), std::string::npos);
}

} // namespace
