// Fuzz target for the download tools' command line: "FILE, name" and "MANUAL".
#include <cstdint>
#include <string>

#include "dltool/dl_globals.h"
#include "dltool/start_command_line.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string commandLine(reinterpret_cast<const char*>(data), size);
    CommandFileName = "from the configuration";
    ManualMode = false;
    Abort = false;

    ApplyCommandLine(commandLine);
    // At most one of the two is changed, and a file name comes from the command line.
    check(!(ManualMode && CommandFileName != "from the configuration"));
    check(CommandFileName == "from the configuration" || commandLine.find(CommandFileName) != std::string::npos);
    Abort = false;
    return 0;
}
