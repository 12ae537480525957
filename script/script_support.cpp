#include "script/script_support.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "console_line/console_line_writer.h"
#include "platform/clock.h"
#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "portmgr/main_window_services.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_line.h"
#include "portmgr/port_table.h"
#include "ports/port_interface.h"
#include "script/engine_pass.h"
#include "script/engine_procedures.h"
#include "script/number_text.h"
#include "script/received_data.h"
#include "script/trapped_line.h"

namespace {

const std::string kResetCommand("\x1d\xff", 2);
constexpr int32_t kResetWatchdogMs = 800;
// How long WriteReadOk waits for the port's previous write, and then for each part of the reply,
// on a port without a receive time-out of its own.
constexpr int64_t kExchangeLimitMs = 5000;
const char* const kTimeOut = "Time out";
// How long one wait sleeps before it looks at the port again.
constexpr int64_t kWaitSliceMs = 100;

std::string portHeading(int port, const char* procedure) {
    return "Port" + displayNumber(port) + " modControl " + procedure + " Error ";
}

// The port's receive time-out, or the exchange's own limit when it has none.
int64_t exchangeLimitMs(int port) {
    const int64_t own = portRecord(port).RecvTimeoutMs;
    return own > 0 ? own : kExchangeLimitMs;
}

enum class PortWait { Done, Stopped, TimedOut };

// Yields until `done` answers true, the port's stop flag is set or `limitMs` has passed. Once
// `done` has answered true the wait is done, even if it would answer false when asked again.
PortWait waitOnPort(PortWorkEntry& work, int64_t limitMs, const std::function<bool()>& done) {
    const int64_t deadline = platform::clock().nowMs() + limitMs;
    bool finished = false;
    const auto over = [&] {
        finished = finished || done();
        return finished || work.PortStopFlag;
    };
    while (!over()) {
        const int64_t left = deadline - platform::clock().nowMs();
        if (left <= 0)
            return PortWait::TimedOut;
        platform::dispatcher().waitFor(std::min(left, kWaitSliceMs), over);
    }
    return finished ? PortWait::Done : PortWait::Stopped;
}

} // namespace

bool PutFileNumber(int port, const ParentScript& parent) {
    try {
        ScriptRecord& record = portRecord(port);
        if (record.FileNumDepth >= kMaxParentScripts)
            return false;
        record.FileNumStack[static_cast<size_t>(record.FileNumDepth)] = parent;
        ++record.FileNumDepth;
        return true;
    } catch (...) {
        DisplayLine(trappedLine(portHeading(port, "PutFileNumber"), " "));
        return false;
    }
}

std::optional<ParentScript> GetFileNumber(int port) {
    try {
        ScriptRecord& record = portRecord(port);
        if (record.FileNumDepth <= 0)
            return std::nullopt;
        --record.FileNumDepth;
        return record.FileNumStack[static_cast<size_t>(record.FileNumDepth)];
    } catch (...) {
        DisplayLine(trappedLine(portHeading(port, "GetFileNumber"), " "));
        return std::nullopt;
    }
}

bool SetDelay(int port, const std::string& valueText) {
    try {
        const int64_t now = platform::clock().nowMs();
        const auto value = wholeNumber32(valueText);
        if (!value)
            return false;
        const int64_t delayMs = int64_t{*value} * 100;
        if (delayMs < INT32_MIN || delayMs > INT32_MAX)
            return false;
        portRecord(port).DelayDeadline = now + delayMs;
        portWork(port).DelayPending = true;
        return true;
    } catch (...) {
        return false;
    }
}

void StartTimeout(int port, int32_t milliseconds) {
    if (!isPortNumber(port))
        return;
    if (MainWindowServices* windows = mainWindowServices())
        windows->InitializeTimeout(static_cast<int16_t>(port), milliseconds);
}

bool LinkRecoveryUnderWay(int port) {
    if (!isPortNumber(port))
        return false;
    const MainWindowServices* windows = mainWindowServices();
    return windows && windows->LinkRecoveryUnderWay(static_cast<int16_t>(port));
}

void ResetPrinter(int port) {
    if (!isPortNumber(port))
        return;
    PortWorkEntry& work = portWork(port);
    work.ReadArmPending = false;
    work.ReadActive = false;
    QueueWrite(port, kResetCommand);
    StartTimeout(port, kResetWatchdogMs);
}

bool WriteReadOk(const std::string& bytes, int32_t replyLength, bool hexDisplay, int port) {
    try {
        PortWorkEntry& work = portWork(port);
        // The engine stays off this port (a write queued there waits, untouched); the others go
        // on.
        const PortHold hold(port);
        portRecord(port).RecvText.clear();
        work.ReadWantCount = replyLength;
        work.ReadBlockCount = 1;
        work.RecvHexMode = hexDisplay;
        work.PortStopFlag = false;
        const int64_t limit = exchangeLimitMs(port);

        // The object is looked up again after every wait: the port may be closed meanwhile.
        const auto object = [port] { return PortCollection.item(port); };
        switch (waitOnPort(work, limit, [&] { return object()->WriteIsComplete(); })) {
        case PortWait::Done:
            break;
        case PortWait::Stopped:
            DisplayLine("Error or operator requested cancel");
            return false;
        case PortWait::TimedOut:
            DisplayLine(kTimeOut);
            return false;
        }
        if (!object()->WriteComm(bytes)) {
            DisplayLine(object()->LastError());
            return false;
        }
        if (replyLength == 0)
            return true;
        std::shared_ptr<PortInterface> reader = object();
        reader->ReadCount(replyLength);
        reader->BlockCount(1);
        if (!reader->ReadComm(STOP_R_NUM)) {
            DisplayLine(reader->LastError());
            return false;
        }
        // Each part of the reply that comes gives the rest the whole limit again.
        for (;;) {
            bool complete = false;
            const PortWait wait = waitOnPort(work, limit, [&] {
                reader = object();
                if (reader->ReadIsComplete())
                    complete = true;
                else if (reader->BlockIsComplete())
                    GetAndProcessRead(port);
                else
                    return false;
                return true;
            });
            if (wait == PortWait::Stopped) {
                DisplayLine("Operator requested cancel");
                return false;
            }
            if (wait == PortWait::TimedOut) {
                // The read is given up as the engine gives up a timed-out one: whatever comes
                // later arrives as unasked data.
                reader->ReadCount(1);
                reader->BlockCount(1);
                reader->StopRead(STOP_R);
                DisplayLine(kTimeOut);
                return false;
            }
            if (complete) {
                GetAndProcessRead(port);
                return true;
            }
        }
    } catch (...) {
        DisplayLine(trappedLine("modControl WriteReadOk Error", ": ", true));
        return false;
    }
}

bool ProcessTextFile(int port, const std::string& scriptFile) {
    try {
        if (port <= 0) {
            DisplayLine("No Active Ports");
            return false;
        }
        PortWorkEntry& work = portWork(port);
        work.ConfigReadPending = false;
        if (work.busy()) {
            DisplayLine("Port " + displayNumber(port) + " is active");
            return false;
        }
        if (lineMentionsOff(PortCfg(port))) {
            DisplayLine("Port " + displayNumber(port) + " is Off");
            return false;
        }
        const auto& runScript = engineProcedures().RunScript;
        if (!runScript) {
            notAvailable(port, kScriptNotAvailable);
            return false;
        }
        portRecord(port).RecvText.clear();
        work.PortStopFlag = false;
        work.ReadMode = STOP_R;
        work.ScriptActive = true;
        runScript(port, false, scriptFile);
        // A script that stopped in its first step fetched nothing: no read-out is to follow.
        work.ConfigReadPending = !work.PortStopFlag;
        // The engine goes on with the script from here.
        platform::dispatcher().wake();
        return work.ConfigReadPending;
    } catch (...) {
        DisplayLine(trappedLine("modControl, ProcessTextFile Error: ", " "));
        return false;
    }
}

bool DataAvailable(int port) {
    try {
        if (port > NumPorts || lineMentionsOff(PortCfg(port)))
            return false;
        return PortCollection.item(port)->DataAvailable();
    } catch (...) {
        DisplayLine(trappedLine("ModControl, DataAvailable Error", ": ", true));
        return false;
    }
}

std::string TakeLinkDrop(int port) {
    try {
        // Asked on every engine pass: the object is asked first, the port line only when there
        // is a drop to hand out.
        if (port > NumPorts || PortCollection.keyAt(port).empty())
            return {};
        std::string drop = PortCollection.item(port)->TakeLinkDrop();
        if (!drop.empty() && lineMentionsOff(PortCfg(port)))
            return {}; // a port that is off is not reconnected
        return drop;
    } catch (...) {
        return {}; // a port line that cannot be read names no link that could have dropped
    }
}

bool DownloadAllowed(int /*port*/) { return true; }

void RestoreTcpAddr(int port) {
    if (!isPortNumber(port))
        return;
    PortWorkEntry& work = portWork(port);
    if (!work.SavedTcpAddr)
        return;
    TcpAddr = *work.SavedTcpAddr;
    work.SavedTcpAddr.reset();
}
