#pragma once
#include <sys/types.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// One run of a program binary as a user starts it: offscreen, with its program folder and its
// runtime folder (for the one-instance lock) both set to `folder`, so runs of other tests at the
// same moment never meet. Standard error is collected; standard output goes nowhere. A program
// still running when the object ends is killed.
class ProgramProcess {
public:
    // `homeVariable` names the program-folder variable (PELCOR_HOME, TARVIK_HOME, KELVOR_HOME);
    // `environment` adds or overrides entries ("NAME=value"). The program starts in
    // `workingFolder`, or in the caller's folder when it is empty.
    ProgramProcess(const std::string& program, const std::string& homeVariable, const std::string& folder,
                   const std::vector<std::string>& arguments = {},
                   const std::vector<std::string>& environment = {},
                   const std::string& workingFolder = {});
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool started() const { return pid_ > 0 || exitStatus_.has_value(); }
    pid_t pid() const { return pid_; }

    // The exit status once the program has ended within `ms`; nothing while it still runs.
    // A program ended by a signal gives 128 + the signal number.
    std::optional<int> exitWithin(int ms);
    // Sends SIGTERM, as a desktop session does when it ends.
    void terminate();

    // What the program wrote to standard error so far; once it has ended, all of it.
    std::string errorOutput();

private:
    void collectErrors(int fd);

    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
    std::thread errorReader_;
    std::mutex errorMutex_;
    std::string errors_;
};

// How a run of a program ended: its exit status (nothing when it did not start, or did not end
// within the time given and was killed) and all it wrote to standard error.
struct ProgramRun {
    std::optional<int> status;
    std::string errors;
};

// Runs a program as ProgramProcess does and waits at most `ms` for its end.
ProgramRun runToEnd(const std::string& program, const std::string& homeVariable, const std::string& folder,
                    const std::vector<std::string>& arguments, int ms);

} // namespace testsupport
