// Fuzz target for the download tool's stored settings: whole configuration files read into the
// shared state, and the hint lines of the status record.
#include <cstdint>
#include <string>

#include "dltool/config_files.h"
#include "dltool/dl_globals.h"
#include "dltool/file_handler.h"
#include "dltool/setup_defaults.h"
#include "fuzz/fuzz_support.h"
#include "platform/text_util.h"

namespace {

const InputFile& inputFile() {
    static const InputFile file("config_files_fuzz");
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    // QOVA opens (and first deletes) a save file of any name the input gives.
    if (platform::upperAscii(content).find("QOVA") != std::string::npos)
        return 0;

    inputFile().write(content);

    SetDefaultConfiguration();
    OpenRetries = 1;
    ProcessConfigFile(inputFile().path());
    // Invalid settings are replaced by their defaults.
    check(BaudRate == "9600" || BaudRate == "19200" || BaudRate == "38400" || BaudRate == "57600" ||
          BaudRate == "115200");
    check(FlowControl == "DTR" || FlowControl == "XON/XOFF");
    check(ConnectionMode == "DIRECT" || ConnectionMode == "OPOS");

    for (int16_t result = 1; result <= 5; ++result)
        check(content.find(ProcessErrorData(result, content)) != std::string::npos);
    Abort = false;
    return 0;
}
