/*
 * Upper-cases the first comma parameter and, for FILE, reads the second; any other word leaves the
 * settings untouched.
 */
#include "dltool/start_command_line.h"

#include "dltool/command_parameters.h"
#include "dltool/dl_globals.h"
#include "platform/text_util.h"

void ApplyCommandLine(const std::string& commandLine) {
    const std::string word = platform::upperAscii(GetConfigParameters(1, commandLine));
    if (word == "FILE") {
        if (const std::string name = GetConfigParameters(2, commandLine); !name.empty())
            CommandFileName = name;
    } else if (word == "MANUAL") {
        ManualMode = true;
    }
}
