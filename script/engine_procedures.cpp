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
    portWork(port).PortStopFlag = true;
}

void UnloadMainFormInAutoMode(RunExit exit, const std::string& reason) {
    if (!AutoMode)
        return;
    RecordRunFailure(exit, reason);
    if (engineProcedures().UnloadMainForm)
        engineProcedures().UnloadMainForm();
}
