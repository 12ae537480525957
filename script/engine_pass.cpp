#include "script/engine_pass.h"

#include <functional>
#include <memory>
#include <optional>

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "platform/clock.h"
#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_line.h"
#include "portmgr/port_switching.h"
#include "portmgr/port_table.h"
#include "portmgr/startup_ini.h"
#include "ports/port_interface.h"
#include "script/engine_procedures.h"
#include "script/received_data.h"
#include "script/response_waits.h"
#include "script/script_support.h"

namespace {

constexpr int32_t kReconnectWatchdogMs = 300;
// In auto mode nobody can cancel a wait: a reply that does not come within the port's receive
// time-out (TIME TOUT), or within this when the script set none, ends the wait.
constexpr int64_t kAutoModeReplyWaitMs = 25000;

int passesRunning = 0;
// Running passes whose visit waits at a step during which the other ports may go on.
int passesLettingOthersOn = 0;
int holds = 0;
PerPort<int> portHolds{};
PerPort<int> portVisits{}; // a running pass visits the port (nested passes leave it alone)

// Counts itself in `count` while it lives.
class Counted {
public:
    explicit Counted(int& count) : count_(count) { ++count_; }
    ~Counted() { --count_; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

private:
    int& count_;
};

int64_t now() { return platform::clock().nowMs(); }

const char* const kTimeOutText = "Time out";

// "Port <n>: <text>": what a script learns of its second port.
std::string onPort(int port, const std::string& text) { return "Port " + std::to_string(port) + ": " + text; }

// A read ended by its receive time-out; the marks stay for whoever judges what came. The
// script that waited for it, on this port or with this port as its second one, has gone on
// past a time-out.
void showTimeOut(int port, ScriptRecord& record) {
    record.TimedOutMark = true;
    NotePassedFailure(port, "timed out", kTimeOutText);
    if (const int script = ScriptUsingSecondPort(port))
        NotePassedFailure(script, "timed out", onPort(port, kTimeOutText));
    DisplayLine(kTimeOutText);
}

// One visit of one port in a pass. The port object is looked up when a step first needs it.
// A step that fails (a missing object, a procedure that raises) is trapped: the engine's error
// lines are shown once for the visit, the port is stopped, and the branch goes on with its next
// step, so that its queue flags still end as they would.
class PortVisit {
public:
    explicit PortVisit(int port)
        : port(port), work(PortWork[static_cast<size_t>(port)]),
          record(PortRecord[static_cast<size_t>(port)]), visiting_(portVisits[static_cast<size_t>(port)]) {}

    // Runs `step` against the port object; false when it failed.
    template <typename Step>
    bool onObject(Step&& step) {
        return guarded([&] {
            if (!object_)
                object_ = PortCollection.item(port);
            step(*object_);
        });
    }

    // Runs `operation` against the port object: the port's LastError when it answered false,
    // nothing when it succeeded or the step failed.
    template <typename Operation>
    std::optional<std::string> refusal(Operation&& operation) {
        std::optional<std::string> failure;
        onObject([&](PortInterface& p) {
            if (!operation(p))
                failure = p.LastError();
        });
        return failure;
    }

    // Runs `step`; false when it failed. Steps are called on every pass over every port, so they
    // are called directly rather than through a wrapper.
    template <typename Step>
    bool guarded(Step&& step) {
        try {
            step();
            return true;
        } catch (...) {
            trap();
            return false;
        }
    }

    // The port object's read counts after a read was dropped or timed out: one byte, one block.
    void resetReadCounts() {
        onObject([](PortInterface& p) { p.ReadCount(1); });
        onObject([](PortInterface& p) { p.BlockCount(1); });
    }

    const int port;
    PortWorkEntry& work;
    ScriptRecord& record;
    bool trapped = false;

private:
    // The failed step's error lines, shown once for the visit; the port stops.
    void trap() {
        if (!trapped) {
            trappedLine_ = platform::trappedErrorText("Error: ");
            DisplayLine(trappedLine_);
            DisplayLine("State Machine Error.  Is Port " + displayNumber(port) + " Active?");
            trapped = true;
        }
        work.stop(trappedLine_);
    }

    std::shared_ptr<PortInterface> object_;
    std::string trappedLine_; // the error line of the visit's first trapped step
    Counted visiting_;
};

// What the steps of a download hand their caller (port_state.h). A pass made while another
// port's step waits keeps them as that step left them.
struct StepOutputs {
    std::string waitOutputBytes = WaitOutputBytes;
    int32_t expectedCount = ExpectedCount;
    int32_t waitBlockCount = WaitBlockCount;
    int32_t waitReadMode = WaitReadMode;
    int32_t readStopMode = ReadStopMode;

    void restore() {
        WaitOutputBytes = std::move(waitOutputBytes);
        ExpectedCount = expectedCount;
        WaitBlockCount = waitBlockCount;
        WaitReadMode = waitReadMode;
        ReadStopMode = readStopMode;
    }
};

// Gives a read that was just armed, or that just took in a block, its auto-mode deadline.
void startReplyClock(PortVisit& visit) {
    const int64_t timeout = visit.record.RecvTimeoutMs > 0 ? visit.record.RecvTimeoutMs : kAutoModeReplyWaitMs;
    visit.work.ReplyDeadline = now() + timeout;
}

enum class TimeOutKind { ScriptGoesOn, RunStops };

// Ends the port's read on a time-out. A receive time-out the script set up (TIME TOUT) lets the
// script go on, and the run fails at its end; the auto-mode guard on a wait nobody can cancel
// stops the port, so that the run ends there and fails.
void timeOutRead(PortVisit& visit, TimeOutKind kind = TimeOutKind::ScriptGoesOn) {
    visit.resetReadCounts();
    visit.onObject([](PortInterface& p) { p.StopRead(STOP_R); });
    visit.work.ReadMode = STOP_R;
    showTimeOut(visit.port, visit.record);
    if (kind == TimeOutKind::RunStops)
        visit.work.stop(kTimeOutText);
}

// Runs the continuation of a download (`step`, nothing when its procedure is not installed)
// and queues what it wants sent; the download ends when the step fails or has nothing more to
// send. False when the step queued nothing.
bool continueDownload(PortVisit& visit, bool& active, const std::function<bool()>& step,
                      const char* notAvailableLine) {
    if (!step) {
        active = false;
        notAvailable(visit.port, notAvailableLine);
        return false;
    }
    bool ran = false;
    visit.guarded([&] { ran = step(); });
    if (!ran) {
        active = false;
        return false;
    }
    visit.work.SendBuffer = WaitOutputBytes;
    if (visit.work.SendBuffer.empty()) {
        active = false;
        return false;
    }
    visit.work.WritePending = true;
    return true;
}

// The continuation call of a download procedure, or nothing when it is not installed.
std::function<bool()> continuation(
    const std::function<bool(int, bool, const std::string&)>& procedure, const PortVisit& visit) {
    if (!procedure)
        return {};
    return [&procedure, &visit] {
        return procedure(visit.port, visit.work.PortStopFlag, std::string());
    };
}

// Arms the reply of a flash or image-bank step.
void queueDownloadReply(PortWorkEntry& work, int32_t blockCount) {
    work.ReadMode = ReadStopMode;
    work.ReadWantCount = ExpectedCount;
    work.ReadBlockCount = blockCount;
    work.ReadArmPending = true;
    work.ReadActive = true;
    work.StatusCheckPending = false;
}

void judgeStatus(PortVisit& visit) {
    if (!visit.work.StatusCheckPending)
        return;
    visit.work.StatusCheckPending = false;
    CheckStatus(visit.port);
}

// A write failed or the link went: the port's reason, and the link watchdog opens the port again.
void reconnectAfterFailure(PortVisit& visit, const std::string& failure) {
    DisplayLine(failure);
    DisplayLine("Attempting to reconnect");
    visit.work.stop(failure);
    visit.guarded([&] { StartTimeout(visit.port, kReconnectWatchdogMs); });
}

enum class LastWrite { Running, Done, Failed };

// Looks whether the port's last write has ended; one that ended badly takes the failed-write
// path. A step that fails counts as running: the port is stopped then.
LastWrite lookAtLastWrite(PortVisit& visit) {
    PortWorkEntry& work = visit.work;
    bool complete = false;
    bool failed = false;
    std::string failure;
    const bool called = visit.onObject([&](PortInterface& p) {
        complete = p.WriteIsComplete();
        failed = complete && work.WriteOutstanding && p.WriteFailed();
        if (failed)
            failure = p.LastError();
    });
    if (!called || complete)
        work.WriteOutstanding = false;
    if (!called || !complete)
        return LastWrite::Running;
    if (failed) {
        reconnectAfterFailure(visit, failure);
        return LastWrite::Failed;
    }
    return LastWrite::Done;
}

// The port's line shows it off, and no restart of its link is under way (which turns the line
// off until the link is back).
bool portSwitchedOff(int port) {
    try {
        return lineIsOff(PortCfg(port)) && !LinkRecoveryUnderWay(port);
    } catch (...) {
        return false; // a port without a line: its object answers for it
    }
}

// Hands the queued write to the port once the one before it has ended. False while it still
// waits for that one: nothing moved, and the device's completion wakes the engine.
bool writeStep(PortVisit& visit) {
    PortWorkEntry& work = visit.work;
    if (work.PortStopFlag) {
        work.WritePending = false;
        return true;
    }
    const LastWrite last = lookAtLastWrite(visit);
    if (last == LastWrite::Running)
        return work.PortStopFlag; // still going out, unless looking at it has stopped the port
    if (last == LastWrite::Done) {
        if (portSwitchedOff(visit.port)) {
            // Switched off by a script or left off by a restart that failed: nothing is
            // reconnected, and the work stops for what the port is.
            const std::string off = PortOffText(visit.port);
            DisplayLine(off);
            work.stop(off);
        } else if (const auto failure =
                       visit.refusal([&](PortInterface& p) { return p.WriteComm(work.SendBuffer); })) {
            reconnectAfterFailure(visit, *failure);
        }
        work.WriteOutstanding = !work.PortStopFlag; // a failed or trapped write has stopped the port
    }
    work.WritePending = false;
    return true;
}

// The end of a write that nothing queued follows is looked for on every pass, so that its
// failure is reported as well.
bool writeTail(PortVisit& visit) {
    if (!visit.work.WriteOutstanding || visit.work.WritePending)
        return false;
    return lookAtLastWrite(visit) == LastWrite::Failed;
}

void armStep(PortVisit& visit) {
    PortWorkEntry& work = visit.work;
    visit.onObject([&](PortInterface& p) { p.ReadCount(work.ReadWantCount); });
    visit.onObject([&](PortInterface& p) { p.BlockCount(work.ReadBlockCount); });
    if (!work.PortStopFlag) {
        if (const auto failure = visit.refusal([&](PortInterface& p) { return p.ReadComm(work.ReadMode); })) {
            DisplayLine(*failure);
            work.stop(*failure);
        }
    }
    // The receive time-out guards this wait: it runs from now, whatever an earlier wait left.
    visit.record.RecvDeadline = now() + visit.record.RecvTimeoutMs;
    startReplyClock(visit);
    work.ReadArmPending = false;
}

// Polls a running read. True when something moved.
bool readStep(PortVisit& visit) {
    PortWorkEntry& work = visit.work;
    ScriptRecord& record = visit.record;
    if (work.PortStopFlag) {
        work.ReadActive = false;
        visit.resetReadCounts();
        return true;
    }
    bool complete = false;
    bool linkLost = false;
    std::string failure;
    if (!visit.onObject([&](PortInterface& p) {
            complete = p.ReadIsComplete();
            if (complete) {
                failure = p.LastError();
                linkLost = p.LinkLost();
            }
        }))
        return true;
    if (complete) {
        if (!failure.empty()) {
            // The next pass drops the read.
            if (linkLost) {
                reconnectAfterFailure(visit, failure);
            } else {
                DisplayLine(failure);
                work.stop(failure);
            }
            return true;
        }
        work.ReadActive = false;
        GetAndProcessRead(visit.port);
        judgeStatus(visit);
        if (work.FlashDlActive) {
            const auto& response = engineProcedures().DownloadResponse;
            if (response) {
                visit.guarded([&] { response(visit.port); });
            } else {
                work.FlashDlActive = false;
                notAvailable(visit.port, kFlashDownloadNotAvailable);
            }
        }
        RestoreTcpAddr(visit.port);
        return true;
    }
    bool block = false;
    visit.onObject([&](PortInterface& p) { block = p.BlockIsComplete(); });
    if (block) {
        // Part of the reply: shown now, judged once the read is complete.
        GetAndProcessRead(visit.port);
        startReplyClock(visit);
        return true;
    }
    if (work.TimedReadOn && !record.FirstDataPending && now() > record.RecvDeadline) {
        DisplayLine("Total Rcv'd:" + displayNumber(record.RecvCount) + " of " +
                    displayNumber(record.ExpectCount));
        work.TimedReadOn = false;
        work.ReadActive = false;
        timeOutRead(visit);
        judgeStatus(visit);
        return true;
    }
    if (AutoMode && now() > work.ReplyDeadline) {
        work.ReadActive = false;
        timeOutRead(visit, TimeOutKind::RunStops);
        return true;
    }
    return false;
}

// A port with nothing queued: unasked data, a delay, the script, a finished read-out.
bool idleStep(PortVisit& visit) {
    PortWorkEntry& work = visit.work;
    const int port = visit.port;
    if (!work.ReadArmPending && DataAvailable(port)) {
        GetAndProcessRead(port);
        return true;
    }
    if (work.DelayPending) {
        if (work.PortStopFlag || now() > visit.record.DelayDeadline) {
            work.DelayPending = false;
            return true;
        }
        return false;
    }
    if (work.ScriptActive) {
        const int second = work.SecondPortIndex;
        if (isPortNumber(second) && PortWork[static_cast<size_t>(second)].ReadActive)
            return false; // the script waits for its second port's read
        // After a reset or a download the printer restarts: the script goes on once the link
        // watchdog has opened the port again. A stopped script ends at once.
        if (!work.PortStopFlag && LinkRecoveryUnderWay(port))
            return false;
        const auto& runScript = engineProcedures().RunScript;
        if (!runScript) {
            work.ScriptActive = false;
            notAvailable(port, kScriptNotAvailable);
            return true;
        }
        visit.guarded([&] { runScript(port, work.PortStopFlag, std::string()); });
        return true;
    }
    if (work.ConfigReadPending) {
        const auto& readOut = engineProcedures().ProcessConfigFile;
        if (readOut)
            visit.guarded([&] { readOut(port, work.PortStopFlag); });
        else
            notAvailable(port, kConfigReadOutNotAvailable);
        work.ConfigReadPending = false;
        return true;
    }
    return false;
}

// The first branch whose condition holds. True when something moved.
//
// While the port object or a download's step waits (a device's pause, a download's pause before
// or after its blocks), the other ports' work goes on: the engine may make passes over them
// meanwhile. A script's line or a read-out does not let them on: those keep values of their own
// between their steps.
bool stepPort(PortVisit& visit) {
    PortWorkEntry& work = visit.work;
    const EngineProcedures& procedures = engineProcedures();
    if (!work.WritePending && !work.ReadArmPending && !work.ReadActive && !work.FileDlActive &&
        !work.FlashDlActive && !work.BootDlActive && !work.ImageDlActive)
        return idleStep(visit);
    const Counted othersGoOn(passesLettingOthersOn);
    if (work.WritePending)
        return writeStep(visit);
    if (work.ReadArmPending) {
        armStep(visit);
        return true;
    }
    if (work.ReadActive)
        return readStep(visit);
    if (work.FileDlActive) {
        std::function<bool()> step;
        if (procedures.DownloadFile)
            step = [&] {
                return procedures.DownloadFile(visit.port, work.PortStopFlag, std::string(),
                                               std::string());
            };
        continueDownload(visit, work.FileDlActive, step, kFileDownloadNotAvailable);
        return true;
    }
    if (work.FlashDlActive) {
        if (continueDownload(visit, work.FlashDlActive,
                             continuation(procedures.FlashDownload, visit),
                             kFlashDownloadNotAvailable) &&
            ExpectedCount != 0)
            queueDownloadReply(work, ExpectedCount);
        return true;
    }
    if (work.BootDlActive) {
        continueDownload(visit, work.BootDlActive, continuation(procedures.BootDownload, visit),
                         kBootDownloadNotAvailable);
        return true;
    }
    if (work.ImageDlActive) {
        if (continueDownload(visit, work.ImageDlActive,
                             continuation(procedures.ImagerBankDownload, visit),
                             kImageDownloadNotAvailable) &&
            ExpectedCount != 0) {
            queueDownloadReply(work, WaitBlockCount);
            visit.onObject([](PortInterface& p) { p.BlockCount(0); });
        }
        return true;
    }
    return false;
}

// A link that dropped while its port was idle: shown at once, and the watchdog opens it again.
// A drop while the watchdog already recovers the link (the printer restarts after a reset or a
// download) is what was expected: it is shown, and the work on the port goes on.
bool linkDropTail(PortVisit& visit) {
    const std::string drop = TakeLinkDrop(visit.port);
    if (drop.empty())
        return false;
    if (LinkRecoveryUnderWay(visit.port))
        DisplayLine(drop);
    else
        reconnectAfterFailure(visit, drop);
    return true;
}

// A receive time-out that outlived its read: ends it once its deadline has passed.
bool timeoutTail(PortVisit& visit) {
    PortWorkEntry& work = visit.work;
    ScriptRecord& record = visit.record;
    if (!work.TimedReadOn || work.ReadActive)
        return false;
    if (record.RecvCount >= record.ExpectCount) {
        work.TimedReadOn = false;
        return true;
    }
    if (record.FirstDataPending || now() <= record.RecvDeadline)
        return false;
    work.TimedReadOn = false;
    timeOutRead(visit);
    return true;
}

// The work on a second port was stopped by a failure of its write or its read (a time-out
// nobody can cancel, a link or write error): the script that used the port stops for it as well.
void stopScriptUsingSecondPort(const PortVisit& visit) {
    const int script = ScriptUsingSecondPort(visit.port);
    if (script == 0)
        return;
    const std::string& reason = visit.work.StopReason;
    PortWork[static_cast<size_t>(script)].stop(onPort(visit.port, reason.empty() ? kCancelLine : reason));
}

} // namespace

EngineHold::EngineHold() { ++holds; }

EngineHold::~EngineHold() {
    if (--holds == 0)
        platform::dispatcher().wake();
}

bool EngineFree() { return holds == 0 && passesRunning == passesLettingOthersOn; }

PortHold::PortHold(int port) : port_(isPortNumber(port) ? port : 0) {
    ++portHolds[static_cast<size_t>(port_)];
}

PortHold::~PortHold() {
    if (--portHolds[static_cast<size_t>(port_)] == 0 && port_ != 0)
        platform::dispatcher().wake();
}

bool PortHeld(int port) { return isPortNumber(port) && portHolds[static_cast<size_t>(port)] > 0; }

void StartEngine() {
    EngineRunFlag = true;
    ClearEngineQueues();
}

bool RunEnginePass() {
    if (!EngineFree())
        return false;
    std::optional<StepOutputs> waitingStep;
    if (passesRunning > 0)
        waitingStep.emplace();
    const Counted running(passesRunning);
    bool moved = false;
    for (int port = 1; port <= kMaxPorts; ++port) {
        if (PortHeld(port) || portVisits[static_cast<size_t>(port)] > 0)
            continue;
        PortVisit visit(port);
        const PortWorkEntry& work = visit.work;
        const bool waiting = !work.PortStopFlag && (work.WritePending || work.WriteOutstanding ||
                                                    work.ReadArmPending || work.ReadActive);
        bool waitFailed = false;
        visit.guarded([&] {
            moved = stepPort(visit) || moved;
            moved = timeoutTail(visit) || moved;
            moved = writeTail(visit) || moved;
            waitFailed = waiting && work.PortStopFlag;
            // A link that drops fails a wait only while its read is still open: a client that
            // goes once it has sent all it had to send has failed nothing.
            const bool readOpen = work.ReadActive && !work.PortStopFlag;
            moved = linkDropTail(visit) || moved;
            waitFailed = waitFailed || (readOpen && work.PortStopFlag);
        });
        moved = visit.trapped || moved;
        if (waitFailed || (waiting && visit.trapped))
            stopScriptUsingSecondPort(visit);
    }
    if (waitingStep)
        waitingStep->restore();
    return moved;
}

bool WriteQueuedWrites() {
    bool pending = false;
    for (int port = 1; port <= kMaxPorts; ++port) {
        PortVisit visit(port);
        if (visit.work.WritePending)
            visit.guarded([&] { writeStep(visit); });
        pending = pending || visit.work.WritePending;
    }
    return !pending;
}
