/*
 * Reads a command-list file into parallel vectors of descriptions and records. Reading stops at
 * the first fault, with one message on show. Whatever was read before the fault is still returned,
 * even after an exception.
 */
#include "console/command_list.h"

#include <optional>

#include "console/count_field.h"
#include "platform/paths.h"
#include "platform/profile_ini.h"
#include "platform/runtime_error.h"
#include "script/parameter_splitter.h"

namespace {

const char* const kSection = "Configure";
const char* const kInvalidCount = "Invalid count in configuration file";

} // namespace

CommandList ReadCommandList(const std::string& file,
                            const std::function<void(const std::string&)>& show) {
    CommandList list;
    try {
        const platform::ProfileIni ini(platform::Paths::toHost(file));
        // Four characters are the length of the default "NONE": any such value counts as missing.
        const std::string numConfig = ini.getString(kSection, "NumConfig", "NONE");
        if (numConfig.empty() || numConfig.size() == 4) {
            show("Invalid Section name or number key in Configuration List File");
            return list;
        }
        std::string field;
        if (!takeCommaField(1, numConfig, field)) {
            show(kInvalidCount);
            return list;
        }
        const std::optional<int16_t> count = CountValue(field);
        if (!count || *count < 0) {
            show(kInvalidCount);
            return list;
        }
        for (int i = 1; i <= *count; ++i) {
            // A missing CA key comes back as the default "NONE", four characters long, which the
            // check for fewer than five characters rejects.
            const std::string line = ini.getString(kSection, "CA" + std::to_string(i), "NONE");
            if (line.size() < 5) {
                show("Error in Configuration List File");
                return list;
            }
            std::string description;
            CommandRecord record;
            if (!takeCommaField(1, line, description)) {
                show("Invalid parameter in configuration List File");
                return list;
            }
            // Both halves are pushed before the check, so the two vectors keep the same length. An
            // entry whose command or count cannot be taken stays in the list with only the fields
            // that were taken.
            const bool complete = takeCommaField(2, line, record.Command) && takeCommaField(3, line, record.InCount);
            list.Descriptions.push_back(std::move(description));
            list.CommandTable.push_back(std::move(record));
            if (!complete) {
                show("Invalid parameter in configuration List File");
                return list;
            }
        }
    } catch (...) {
        show(platform::trappedErrorText("frmMain, DisplayConfigurationList Error: "));
    }
    return list;
}
