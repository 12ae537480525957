// Fuzz target for the printer utility's command line: the script of auto mode that it names.
#include <cstdint>
#include <string>

#include "console/auto_mode.h"
#include "fuzz/fuzz_support.h"
#include "portmgr/startup_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string commandLine(reinterpret_cast<const char*>(data), size);
    AutoMode = false;
    AutoModeText = "from Startup.ini";

    TakeAutoModeCommandLine(commandLine);
    if (!AutoMode) {
        check(AutoModeText == "from Startup.ini");
        return 0;
    }
    // The name is the command line from its first field on: nothing is made up or moved.
    check(!commandLine.empty() && commandLine.ends_with(AutoModeText));
    return 0;
}
