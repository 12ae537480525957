/*
 * Holds the one table of installed engine procedures, plus the helpers that turn a port's failure
 * into the end of an auto-mode run. FailAutoRun and FailAutoRunOnLink pick the reason: the port's
 * stop reason when it was stopped with one, otherwise the caller's cause. While a script is open
 * on the port, the reason is wrapped with the script's file and line. The result goes to
 * UnloadMainFormInAutoMode, which records it and unloads the main window when that entry is
 * installed. The state read is the per-port work and script records.
 */
#include "script/engine_procedures.h"

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "portmgr/startup_ini.h"
#include "script/link_restart.h"

EngineProcedures& engineProcedures() {
    // A function-local static, built on first use, so every installer and caller reaches the same
    // entries.
    static EngineProcedures procedures;
    return procedures;
}

void notAvailable(int port, const char* line) {
    DisplayLine(line);
    portWork(port).stop(line);
}

void UnloadMainFormInAutoMode(RunExit exit, const std::string& reason) {
    if (!AutoMode)
        return;
    // The failure is recorded before the window is unloaded, so the exit status carries the reason
    // even though unloading ends the program.
    RecordRunFailure(exit, reason);
    // Without an installed UnloadMainForm, the failure stays recorded and nothing else happens.
    if (engineProcedures().UnloadMainForm)
        engineProcedures().UnloadMainForm();
}

std::string stopCause(int port, const std::string& otherwise) {
    if (!isPortNumber(port))
        return otherwise;
    const PortWorkEntry& work = portWork(port);
    // A stopped port with an empty StopReason falls back to `otherwise`, and so does a port that
    // was not stopped.
    return work.PortStopFlag && !work.StopReason.empty() ? work.StopReason : otherwise;
}

std::string scriptStopReason(const std::string& file, int64_t line, const std::string& cause) {
    return "script " + file + " stopped on line " + std::to_string(line) + ": " + cause;
}

void NotePassedFailure(int port, const std::string& how, const std::string& cause) {
    if (!isPortNumber(port))
        return;
    ScriptRecord& record = portRecord(port);
    // Only the first passed failure is kept: once PassedFailure is non-empty, later calls leave it
    // alone.
    if (!record.ScriptOpen || !record.PassedFailure.empty())
        return;
    record.PassedFailure =
        "script " + record.ScriptFile + " " + how + " on line " + std::to_string(record.LineNumber) + ": " + cause;
}

int ScriptUsingSecondPort(int port) {
    // The scan runs from port 1 upward, so when two active scripts name `port` as their second
    // port, the lower-numbered one is returned.
    for (int other = 1; other <= kMaxPorts; ++other) {
        const PortWorkEntry& work = portWork(other);
        if (other != port && work.ScriptActive && work.SecondPortOn && work.SecondPortIndex == port)
            return other;
    }
    return 0;
}

namespace {

// `portFailure`: `why` is the port's own failure (a time-out, a link error), which names
// neither the port nor the file of the run.
void failAutoRunFor(int port, RunExit exit, const std::string& why, bool portFailure) {
    // A number outside 1 to kMaxPorts counts as a port with no script.
    if (!isPortNumber(port) || !portRecord(port).ScriptOpen) {
        // Without a script the run's file is the one auto mode sent.
        UnloadMainFormInAutoMode(
            exit, portFailure ? "Port " + std::to_string(port) + " Download File " + AutoModeText + ": " + why : why);
        return;
    }
    const ScriptRecord& script = portRecord(port);
    // With a script open, the run fails with RunExit::Failed whatever `exit` was, and the reason
    // names the script file and its current line.
    UnloadMainFormInAutoMode(RunExit::Failed, scriptStopReason(script.ScriptFile, script.LineNumber, why));
}

} // namespace

void FailAutoRun(int port, RunExit exit, const std::string& cause) {
    if (!AutoMode)
        return;
    // `why` differs from `cause` only when stopCause found a stop reason. So portFailure is true
    // just for failures that stopped the port: on port 2 without a script, a stop reason R gives
    // "Port 2 Download File <AutoModeText>: R".
    const std::string why = stopCause(port, cause);
    failAutoRunFor(port, exit, why, why != cause);
}

void FailAutoRunOnLink(int port, const std::string& reason) {
    // Always a port failure, so without a script the reason gets the port and auto-mode file
    // prefix.
    if (AutoMode)
        failAutoRunFor(port, RunExit::Failed, reason, true);
}

void EndDownloadRunInAutoMode(int port) {
    // A download under an open script leaves the run alone; the script's own end closes it.
    if (isPortNumber(port) && !portRecord(port).ScriptOpen)
        EndAutoRunWithRestart(port);
}
