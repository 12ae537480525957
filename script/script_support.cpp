#include "script/script_support.h"

#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "portmgr/main_window_services.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_line.h"
#include "portmgr/port_table.h"
#include "ports/port_interface.h"
#include "script/console_line_writer.h"
#include "script/engine_pass.h"
#include "script/engine_procedures.h"
#include "script/number_text.h"
#include "script/received_data.h"
#include "script/trapped_line.h"

namespace {

const std::string kResetCommand("\x1d\xff", 2);
constexpr int32_t kResetWatchdogMs = 800;
// How long one wait of WriteReadOk sleeps before it looks at the port again.
constexpr int64_t kWaitSliceMs = 100;

std::string portHeading(int port, const char* procedure) {
    return "Port" + displayNumber(port) + " modControl " + procedure + " Error ";
}

// Yields until `done` answers true or the port's stop flag is set; true for `done`.
bool yieldUntil(PortWorkEntry& work, const std::function<bool()>& done) {
    while (!done()) {
        if (work.PortStopFlag)
            return false;
        platform::dispatcher().waitFor(kWaitSliceMs, [&] { return work.PortStopFlag || done(); });
    }
    return true;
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
        const EngineHold hold;
        PortWorkEntry& work = portWork(port);
        portRecord(port).RecvText.clear();
        work.SendBuffer = bytes;
        work.ReadWantCount = replyLength;
        work.ReadBlockCount = 1;
        work.RecvHexMode = hexDisplay;
        work.PortStopFlag = false;

        // The object is looked up again after every wait: the port may be closed meanwhile.
        const auto object = [port] { return PortCollection.item(port); };
        if (!yieldUntil(work, [&] { return object()->WriteIsComplete(); })) {
            DisplayLine("Error or operator requested cancel");
            return false;
        }
        if (!object()->WriteComm(work.SendBuffer)) {
            DisplayLine(object()->LastError());
            return false;
        }
        if (replyLength == 0)
            return true;
        std::shared_ptr<PortInterface> reader = object();
        reader->ReadCount(work.ReadWantCount);
        reader->BlockCount(work.ReadBlockCount);
        if (!reader->ReadComm(STOP_R_NUM)) {
            DisplayLine(reader->LastError());
            return false;
        }
        for (;;) {
            reader = object();
            if (reader->ReadIsComplete()) {
                GetAndProcessRead(port);
                return true;
            }
            if (reader->BlockIsComplete())
                GetAndProcessRead(port);
            platform::dispatcher().waitFor(kWaitSliceMs, [&] {
                return work.PortStopFlag || reader->ReadIsComplete() || reader->BlockIsComplete();
            });
            if (work.PortStopFlag) {
                DisplayLine("Operator requested cancel");
                return false;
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
