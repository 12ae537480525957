/*
 * Starts a program with posix_spawn in a merged environment, sending its standard output to
 * /dev/null and its standard error through a pipe. A background thread drains that pipe into a
 * mutex-guarded string. exitWithin polls waitpid, records the status once and joins the reader, so
 * errorOutput then holds everything. The destructor kills and reaps a program still running and
 * joins the reader. runToEnd combines these into one bounded run.
 */
#include "tests/support/program_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace testsupport {

namespace {

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Keeps the caller's environment minus every entry whose name an override also has, then appends
// the overrides in order. For example, with PATH=/a inherited and PATH=/b as an override, only
// PATH=/b remains, at the end.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool overridden = false;
        for (const std::string& o : overrides)
            overridden = overridden || nameOf(o) == nameOf(entry);
        if (!overridden)
            result.push_back(entry);
    }
    result.insert(result.end(), overrides.begin(), overrides.end());
    return result;
}

} // namespace

ProgramProcess::ProgramProcess(const std::string& program, const std::string& homeVariable,
                               const std::string& folder, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment,
                               const std::string& workingFolder) {
    // Each default entry (runtime folder, home variable, offscreen platform) is added only when
    // `environment` names none of the same variable. `environment` follows, so its own entries are
    // kept as given.
    std::vector<std::string> overrides;
    for (const std::string& entry : {"XDG_RUNTIME_DIR=" + folder, homeVariable + "=" + folder,
                                     std::string("QT_QPA_PLATFORM=offscreen")}) {
        bool replaced = false;
        for (const std::string& e : environment)
            replaced = replaced || nameOf(e) == nameOf(entry);
        if (!replaced)
            overrides.push_back(entry);
    }
    overrides.insert(overrides.end(), environment.begin(), environment.end());
    std::vector<std::string> envStrings = mergedEnvironment(overrides);
    std::vector<char*> envp;
    // envStrings and argStrings must stay unchanged until posix_spawn returns, since envp and argv
    // point into their buffers.
    for (std::string& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argStrings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int err[2];
    // On failure the constructor returns with pid_ still -1 and no reader thread, so started() is
    // false.
    if (::pipe2(err, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard error becomes the pipe's write end; the O_CLOEXEC originals close in
    // the child after the dup2.
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    // Started even when posix_spawn failed: with no write end left open, its first read returns 0
    // at once.
    errorReader_ = std::thread([this, fd = err[0]] { collectErrors(fd); });
}

ProgramProcess::~ProgramProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (errorReader_.joinable())
        errorReader_.join();
}

void ProgramProcess::collectErrors(int fd) {
    char buffer[4096];
    for (;;) {
        // Returns 0 once every holder of the write end has closed it, which ends the loop.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        std::lock_guard lock(errorMutex_);
        errors_.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
}

std::optional<int> ProgramProcess::exitWithin(int ms) {
    if (exitStatus_)
        return exitStatus_;
    if (pid_ <= 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // A normal exit gives its code; a signal gives 128 plus its number, so SIGKILL (9)
            // gives 137.
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // Joining here makes errorOutput complete once the exit is seen.
            if (errorReader_.joinable())
                errorReader_.join();
            return exitStatus_;
        }
        // Checked after a waitpid attempt, so ms of 0 still looks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ProgramProcess::terminate() {
    if (pid_ > 0)
        ::kill(pid_, SIGTERM);
}

std::string ProgramProcess::errorOutput() {
    std::lock_guard lock(errorMutex_);
    return errors_;
}

ProgramRun runToEnd(const std::string& program, const std::string& homeVariable, const std::string& folder,
                    const std::vector<std::string>& arguments, int ms) {
    ProgramProcess process(program, homeVariable, folder, arguments);
    // A program that never started yields an empty status and empty errors.
    if (!process.started())
        return {};
    ProgramRun run;
    run.status = process.exitWithin(ms);
    run.errors = process.errorOutput();
    return run;
}

} // namespace testsupport
