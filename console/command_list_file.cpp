#include "console/command_list_file.h"

#include "console/kw_printer_file.h"
#include "platform/paths.h"
#include "platform/profile_ini.h"
#include "script/parameter_splitter.h"

std::string ConfigListFile;

namespace {

const char* const kSection = "Configure";
// The length of the default "NONE": a count of that length is taken for the default.
constexpr size_t kDefaultLength = 4;
// A command line shorter than this cannot hold three fields.
constexpr size_t kShortestLine = 5;

} // namespace

bool CommandListFile::Read(const std::string& file, const PageLine& show) {
    Descriptions.clear();
    Commands.clear();
    const platform::ProfileIni ini(platform::Paths::toHost(file));
    const std::string count = ini.getString(kSection, "NumConfig", "NONE");
    if (count.empty() || count.size() == kDefaultLength) {
        show("Invalid Section name or number key in Configuration List File");
        return false;
    }
    if (!GetParameter(1, ',', false, count)) {
        show("Invalid count in configuration file");
        return false;
    }
    const int16_t n = NumericValue16(ParamResult);
    if (n > 0)
        Commands.resize(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        const std::string line = ini.getString(kSection, "CA" + std::to_string(i), "NONE");
        if (line.size() < kShortestLine) {
            show("Error in Configuration List File");
            return false;
        }
        if (!GetParameter(1, ',', false, line)) {
            show("Invalid parameter in configuration List File");
            return false;
        }
        Descriptions.push_back(ParamResult);
        ConfigCommand& entry = Commands[static_cast<size_t>(i - 1)];
        if (!GetParameter(2, ',', false, line)) {
            show("Invalid parameter in configuration List File");
            return false;
        }
        entry.Command = ParamResult;
        if (!GetParameter(3, ',', false, line)) {
            show("Invalid parameter in configuration List File");
            return false;
        }
        entry.InCount = ParamResult;
    }
    return true;
}
