/*
 * Takes an auto-mode script name from the command line and completes it against the program
 * folder.
 */
#include "console/auto_mode.h"

#include "platform/paths.h"
#include "portmgr/startup_ini.h"
#include "script/file_procedures.h"
#include "script/parameter_splitter.h"

void TakeAutoModeCommandLine(const std::string& commandLine) {
    if (commandLine.empty() || !GetParameter(1, ' ', true, commandLine))
        return;
    AutoMode = true;
    AutoModeText = ParamResult;
}

bool CompleteAutoModeText() {
    // A copy, so AutoModeText keeps its old value when completion fails.
    std::string name = AutoModeText;
    if (!GetCompletePath(name, platform::Paths::join(platform::Paths::programFolder(), "None")))
        return false;
    AutoModeText = name;
    return true;
}
