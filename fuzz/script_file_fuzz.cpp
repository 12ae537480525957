// Fuzz target for the script interpreter and the utility commands: the input is a script file,
// run on a port without a port object. Between two calls the work the script queued counts as
// done, as the engine would leave it. Endless loops are ended as an operator would end them,
// with the port's stop flag: after a budget of calls, or of yields inside one call (a WHILE loop
// without port work never returns, but yields at every ENDW). Loops that need no port work never
// yield either: the jumps back of one input are bounded too, so that nested loops of thousands of
// passes end after a few hundred jumps, wherever and however their lines are written. The script,
// its nested files included, has to be closed afterwards. Lines that name capture files to create
// or delete are left out, so that the fuzzer cannot write or remove files anywhere.
#include <cstdint>
#include <string>

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "fuzz/dropped_lines.h"
#include "fuzz/fuzz_support.h"
#include "platform/clock.h"
#include "platform/dispatcher.h"
#include "script/script_interpreter.h"
#include "script/script_rewind.h"

namespace {

constexpr int kPort = 1;
constexpr int kCallBudget = 100;
constexpr int kYieldBudget = 200;
constexpr int64_t kRewindBudget = 200;

const InputFile& scriptFile() {
    static const InputFile file("script_file_fuzz");
    return file;
}

// The input without the lines that open or delete capture files.
std::string withoutFileLines(const std::string& input) {
    std::string kept;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        end = end == std::string::npos ? input.size() : end + 1;
        const std::string line = input.substr(start, end - start);
        if (line.find("FILO") == std::string::npos && line.find("FILK") == std::string::npos)
            kept += line;
        start = end;
    }
    return kept;
}

// The main thread's queue, with a Cancel once the script has yielded too often.
class CancellingDispatcher : public platform::QueueDispatcher {
public:
    CancellingDispatcher() : QueueDispatcher(platform::clock()) {}
    void pump() override {
        if (++yields > kYieldBudget)
            PortWork[kPort].PortStopFlag = true;
        QueueDispatcher::pump();
    }
    int yields = 0;
};

// What the engine does with a port's queued work, in one step.
void workDone(PortWorkEntry& work) {
    work.WritePending = work.ReadArmPending = work.ReadActive = work.DelayPending = false;
    work.FileDlActive = work.FlashDlActive = work.BootDlActive = work.ImageDlActive = false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input =
        withoutFileLines(std::string(reinterpret_cast<const char*>(data), size));
    scriptFile().write(input);

    static DroppedLines console;
    consoleOutputs().lstStatus = &console;
    static CancellingDispatcher dispatcher;
    platform::setDispatcher(&dispatcher);
    dispatcher.yields = 0;
    LimitScriptRewinds(kRewindBudget);
    PortRecord = {};
    PortWork = {};
    PortWorkEntry& work = portWork(kPort);
    const ScriptRecord& script = portRecord(kPort);

    RunScript(kPort, false, scriptFile().path());
    for (int call = 0; call < kCallBudget && work.ScriptActive; ++call) {
        for (int port = 1; port <= kMaxPorts; ++port)
            workDone(portWork(port));
        RunScript(kPort, work.PortStopFlag, std::string());
    }
    if (work.ScriptActive) {
        work.PortStopFlag = true;
        RunScript(kPort, true, std::string());
    }
    check(!work.ScriptActive && !script.ScriptOpen);
    check(script.FileNumDepth == 0 && script.ScriptFileNum == 0);
    check(!script.CaptureOn);
    return 0;
}
