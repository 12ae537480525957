// Fuzz target for the download tool's stored settings: whole configuration files read into the
// shared state, and the hint lines of the status record.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "dltool/config_files.h"
#include "dltool/dl_globals.h"
#include "dltool/file_handler.h"
#include "dltool/setup_defaults.h"
#include "platform/text_util.h"

namespace {

void check(bool holds) {
    if (!holds)
        __builtin_trap();
}

// A file of our own that each input is written to, removed when the run ends.
struct InputFile {
    InputFile() {
        char name[] = "/tmp/config_files_fuzz_XXXXXX";
        const int fd = mkstemp(name);
        check(fd >= 0);
        close(fd);
        path = name;
    }
    ~InputFile() { std::remove(path.c_str()); }
    std::string path;
};

const std::string& inputFile() {
    static const InputFile file;
    return file.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    // QOVA opens (and first deletes) a save file of any name the input gives.
    if (platform::upperAscii(content).find("QOVA") != std::string::npos)
        return 0;

    std::FILE* file = std::fopen(inputFile().c_str(), "wb");
    check(file != nullptr);
    check(std::fwrite(content.data(), 1, content.size(), file) == content.size());
    std::fclose(file);

    SetDefaultConfiguration();
    OpenRetries = 1;
    ProcessConfigFile(inputFile());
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
