/*
 * Runs the start-up settings chain: ResetStartSettings clears the start state, and
 * SetDefaultConfiguration fills in defaults. ReadStartSettings then applies each configuration
 * file that exists, where later files overwrite earlier ones, and the command line comes last. A
 * file may set RootDrive, SkipLocal or ConfigFileName, so the order decides which later files are
 * read.
 */
#include "dltool/start_settings.h"

#include <filesystem>

#include "dltool/config_files.h"
#include "dltool/dl_globals.h"
#include "dltool/setup_defaults.h"
#include "dltool/start_command_line.h"
#include "platform/paths.h"

namespace {

// The program folder followed by `name`, with one "\" between them.
std::string inProgramFolder(const std::string& name) {
    const std::string folder = ProgramDirectory();
    // This avoids a doubled separator: "C:\Prog\" gets name appended directly, while "C:\Prog"
    // gets "\" first.
    return folder.ends_with('\\') ? folder + name : folder + "\\" + name;
}

bool fileExists(const std::string& storedPath) {
    std::error_code error;
    // The error_code form makes an unreadable or missing path answer false instead of throwing.
    return std::filesystem::is_regular_file(platform::Paths::toHost(storedPath), error);
}

} // namespace

void ResetStartSettings() {
    DataFile.clear();
    ActiveDrive.clear();
    ActivePath.clear();
    RootDrive.clear();
    OpenRetries = 3;
    ApostropheOn = false;
    SkipLocal = false;
    HintCount = 0;
}

void ReadStartSettings(const std::string& commandLine) {
    if (const std::string common = inProgramFolder("cfgDlall.txt"); fileExists(common))
        ProcessConfigFile(common);
    // The default is applied after the common file, so cfgDlall.txt can choose the drive.
    if (RootDrive.empty())
        RootDrive = "c";
    if (!SkipLocal) {
        if (const std::string local = RootDrive + ":\\cfgDLLoc.txt"; fileExists(local))
            ProcessConfigFile(local);
    }
    if (!ConfigFileName.empty())
        ProcessConfigFile(ConfigFileName);
    ApplyCommandLine(commandLine);
}

bool AutomaticModeAsked(const std::string& commandLine) {
    ResetStartSettings();
    SetDefaultConfiguration();
    ReadStartSettings(commandLine);
    return !ManualMode;
}
