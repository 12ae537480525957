#include "script/engine_procedures.h"

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "portmgr/startup_ini.h"

EngineProcedures& engineProcedures() {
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
    RecordRunFailure(exit, reason);
    if (engineProcedures().UnloadMainForm)
        engineProcedures().UnloadMainForm();
}

std::string stopCause(int port, const std::string& otherwise) {
    if (!isPortNumber(port))
        return otherwise;
    const PortWorkEntry& work = portWork(port);
    return work.PortStopFlag && !work.StopReason.empty() ? work.StopReason : otherwise;
}

std::string scriptStopReason(const std::string& file, int64_t line, const std::string& cause) {
    return "script " + file + " stopped on line " + std::to_string(line) + ": " + cause;
}

void FailAutoRun(int port, RunExit exit, const std::string& cause) {
    if (!AutoMode)
        return;
    const std::string why = stopCause(port, cause);
    if (!isPortNumber(port) || !portRecord(port).ScriptOpen) {
        UnloadMainFormInAutoMode(exit, why);
        return;
    }
    const ScriptRecord& script = portRecord(port);
    UnloadMainFormInAutoMode(RunExit::Failed, scriptStopReason(script.ScriptFile, script.LineNumber, why));
}

void EndDownloadRunInAutoMode(int port) {
    if (isPortNumber(port) && !portRecord(port).ScriptOpen)
        UnloadMainFormInAutoMode();
}
