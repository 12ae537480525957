#include "dltool/setup_defaults.h"

#include "dltool/dl_globals.h"
#include "dltool/tool_procedures.h"
#include "platform/paths.h"

std::string ProgramDirectory() {
    return platform::Paths::programFolder();
}

// Fills the setup globals with their defaults. The status file and all four folders come from the
// program folder, and the port setting and connection mode come from toolProcedures.
void SetDefaultConfiguration() {
    PortSetting = toolProcedures().DefaultPortSetting;
    PortOn = true;
    BaudRate = "115200";
    FlowControl = "DTR";
    ConnectionMode = toolProcedures().DefaultConnectionMode;
    CompanyName = "VRN";
    PrinterModel = "";
    // Stored-path form, so the name is joined with "\".
    StatusFile = ProgramDirectory() + "\\DLStatus.txt";
    StatusRecordOn = true;
    DeleteAfterRun = "False";
    DownloadID = "IdAll";
    ManualMode = true;
    TimeoutPeriod = kDefaultTimeoutPeriod;
    ScriptDir = ProgramDirectory();
    LogoDir = ScriptDir;
    FlashDir = ScriptDir;
    BootDir = ScriptDir;
}
