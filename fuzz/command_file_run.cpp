#include "fuzz/command_file_run.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "dltool/command_file.h"
#include "dltool/dl_globals.h"
#include "dltool/file_handler.h"
#include "dltool/file_limit.h"
#include "dltool/setup_defaults.h"
#include "dltool/timeout_test.h"
#include "fuzz/fuzz_support.h"
#include "platform/clock.h"
#include "platform/dispatcher.h"
#include "platform/paths.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "script/script_rewind.h"

namespace {

constexpr int64_t kRewindBudget = 200;
constexpr int kYieldBudget = 2000;
constexpr int64_t kTimerTickMs = 100;
constexpr const char* kFileName = "run.txt";

// A clock that every wait moves on to its deadline at once: nothing else runs meanwhile.
class JumpingClock : public platform::Clock {
public:
    int64_t nowMs() const override { return now_; }
    bool waitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, int64_t deadlineMs) override {
        now_ = std::max(now_, deadlineMs);
        return true;
    }

private:
    int64_t now_ = 1'000'000;
};

// The main thread's queue, with the main window's 100 ms timer that runs the time-out test where
// the program has one, and an operator who presses Cancel once the run has yielded too often.
class TimedDispatcher : public platform::QueueDispatcher {
public:
    explicit TimedDispatcher(JumpingClock& clock) : QueueDispatcher(clock), clock_(clock) {}
    void pump() override {
        if (++yields > kYieldBudget)
            Abort = true;
        if (mainTimer && clock_.nowMs() >= nextTick_) {
            nextTick_ = clock_.nowMs() + kTimerTickMs;
            RunTimeoutTest();
        }
        QueueDispatcher::pump();
    }
    int yields = 0;
    bool mainTimer = true;

private:
    JumpingClock& clock_;
    int64_t nextTick_ = 0;
};

JumpingClock& jumpingClock() {
    static JumpingClock clock;
    return clock;
}

TimedDispatcher& timedDispatcher() {
    static TimedDispatcher dispatcher(jumpingClock());
    return dispatcher;
}

// True when `number` names no open file.
bool closed(int16_t number) {
    try {
        downloadFiles().atEnd(number);
        return false;
    } catch (const platform::RuntimeError& e) {
        return e.number() == platform::kBadFileNameOrNumber;
    }
}

} // namespace

CommandFileRun::CommandFileRun(const std::string& programName, bool mainTimer) {
    std::string name = (std::filesystem::temp_directory_path() / "command_file_fuzz_XXXXXX").string();
    check(mkdtemp(name.data()) != nullptr);
    home_ = name;
    LimitFilesToFolder(home_);
    platform::Paths::setProgramName(programName);
    check(setenv((platform::upperAscii(programName) + "_HOME").c_str(), home_.c_str(), 1) == 0);
    platform::setClock(&jumpingClock());
    timedDispatcher().mainTimer = mainTimer;
    platform::setDispatcher(&timedDispatcher());
}

CommandFileRun::~CommandFileRun() {
    platform::setDispatcher(nullptr);
    platform::setClock(nullptr);
    LimitFilesToFolder(std::nullopt);
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

void CommandFileRun::run(const std::string& input) {
    const std::string path = home_ + "/" + kFileName;
    writeFile(path, input);

    resetDownloadToolState();
    SetDefaultConfiguration();
    OpenRetries = 1;
    InitEventFlags();
    timedDispatcher().yields = 0;
    LimitScriptRewinds(kRewindBudget);
    PortBusy = true;
    DownloadMode = 1;
    ProcessCommandFile(path);

    // The command file, every nested one and the binary file are closed, whatever ended the run
    // (the send handler around the run clears its busy flags).
    check(!SaveFileOpen && ScriptDepth == 0 && closed(ScriptFileNum));
    check(LoopLevel >= 0 && LoopLevel <= kLoopLevels);
    check(HintCount >= 0 && HintCount <= kMaxHints);

    if (CaptureOn)
        CloseFile(CaptureFileNum);
    for (const auto& entry : std::filesystem::directory_iterator(home_))
        std::filesystem::remove_all(entry.path());
}
