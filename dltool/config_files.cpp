/*
 * Applies a configuration file to the shared settings, one line at a time. applyLines skips
 * comments, switches section on each "[STA", "[DIR" or "[UTI" header, cleans each line and passes
 * it to that section's handler. Start-up keys are matched upper-cased against field 1. REGISTRY
 * values are replaced by a registry string, which may be a whole line that is then parsed the same
 * way. A thrown error, such as a bad retry count or a full command table, ends applyLines.
 * ProcessConfigFile catches it, shows it and closes the file, and the settings applied earlier are
 * kept.
 */
#include "dltool/config_files.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "dltool/command_handlers.h"
#include "dltool/command_parameters.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/dl_windows.h"
#include "dltool/file_handler.h"
#include "dltool/registry_settings.h"
#include "dltool/setup_defaults.h"
#include "dltool/tool_procedures.h"
#include "dltool/trapped_error.h"
#include "platform/paths.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"

namespace {

using platform::upperAscii;

// None holds until the first known header, and lines read under it are only shown as warnings.
enum class Section { None, Startup, Directory, Utility };

std::string field(int16_t n, const std::string& line) {
    return GetConfigParameters(n, line);
}

std::string upperField(int16_t n, const std::string& line) {
    return upperAscii(field(n, line));
}

// The first `count` characters of a field, upper-cased.
std::string fieldStart(int16_t n, const std::string& line, size_t count) {
    // A field shorter than count is returned whole, so "MI" does not match "MIN".
    return upperField(n, line).substr(0, count);
}

bool firstCharacterIsE(const std::string& value) {
    // True for values such as "Enable" or "e"; false for an empty value or "Disable".
    return !value.empty() && (value[0] == 'E' || value[0] == 'e');
}

// A value of the tool's registry key, or `replacement` after `message` when it is missing.
std::string registryValue(const char* key, const char* name, const char* message, const std::string& replacement) {
    const std::string value = GetRegString(kMachineSettingsRoot, key, name);
    // GetRegString gives the kRegistryMissing marker in place of a value that is absent; an empty
    // value is returned as it is.
    if (value != kRegistryMissing)
        return value;
    Display(message);
    return replacement;
}

// The name of the first file of `folder` (stored form) that ends in ".brx", any case; "" when none.
std::string firstCommandFileIn(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    // The error_code form never throws: a folder that cannot be read ends the loop and leaves the
    // names found so far.
    for (fs::directory_iterator it(platform::Paths::toHost(folder), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The length test skips a file named only ".brx". Folders and other non-regular entries
        // are skipped as well.
        if (name.size() > 4 && upperAscii(name.substr(name.size() - 4)) == ".BRX" &&
            it->is_regular_file(error))
            names.push_back(name);
    }
    // The smallest name by byte comparison, so upper-case names come before lower-case ones. With
    // none found, PATH leaves CommandFileName as the folder itself.
    return names.empty() ? std::string() : *std::min_element(names.begin(), names.end());
}

// A serial port line: COM1 to COM8, or the registry's. The tool always talks to the printer over
// USB; the serial fields only feed the setup window.
void applySerialLine(const std::string& line) {
    PortStateText = upperField(2, line);
    if (PortStateText == "ON") {
        PortOn = true;
    } else if (PortStateText == "OFF") {
        PortOn = false;
    } else {
        Display("Unknown Comm Cfgr state. S/B On or Off.");
        // Any state other than ON or OFF is treated as off.
        PortOn = false;
    }

    BaudRate = field(3, line);
    const char* const rates[] = {"9600", "19200", "38400", "57600", "115200"};
    // Exact text only; an unlisted rate is replaced by "115200".
    if (std::find(std::begin(rates), std::end(rates), BaudRate) == std::end(rates)) {
        Display("Invalid Baud Rate");
        BaudRate = "115200";
    }

    FlowControl = upperField(4, line);
    if (FlowControl != "DTR" && FlowControl != "XON/XOFF") {
        Display("Configuration error.  Invalid flow control. ");
        FlowControl = "DTR";
    }

    ConnectionMode = upperField(5, line);
    // A missing fifth field counts as DIRECT. ConnectionMode is set even when there is no setup
    // window to tick.
    if (ConnectionMode == "DIRECT" || ConnectionMode.empty()) {
        if (SetupForm)
            SetupForm->SetChkOPOS(0);
        ConnectionMode = "DIRECT";
    } else if (ConnectionMode == "OPOS") {
        if (SetupForm)
            SetupForm->SetChkOPOS(1);
    } else {
        Display("Configuration error.  Invalid Comm Type. ");
        ConnectionMode = "DIRECT";
    }

    toolProcedures().SerialLineApplied();
}

void applyModeLine(std::string line) {
    std::string mode = upperField(2, line);
    // REGISTRY replaces the whole line, so fields 3 to 6 come from the registry as well. The
    // fallback means manual mode, no minimizing, buttons enabled, no deletion and no retry count.
    if (mode == "REGISTRY") {
        line = registryValue(kUtilityKey, "KELVORMode", "Unable to get Mode settings from registry",
                             "MODE, MANUAL, Normal, Enable");
        mode = upperField(2, line);
    }
    if (mode == "AUTO") {
        ManualMode = false;
        Display("Auto Mode");
    } else if (mode == "MANUAL") {
        ManualMode = true;
    } else {
        Display("Unknown Operating Mode.  S/B Auto or Manual");
        ManualMode = true;
    }
    // Only the first three letters count, so "Minimized" also matches.
    if (fieldStart(3, line, 3) == "MIN" && MainForm)
        MainForm->Minimize();
    if (fieldStart(4, line, 3) == "DIS" && MainForm)
        for (const char* button : {"btnSendInput", "btnClearResponse", "btnClearStatus", "btnSetup", "btnReset",
                                   "btnCancel", "btnSend"})
            MainForm->DisableButton(button);
    if (fieldStart(5, line, 3) == "DEL")
        DeleteAfterRun = "True";
    // At most the first two characters are read ("123" gives 12). A value that is not a number
    // throws, which ends the whole file.
    if (const std::string retries = field(6, line).substr(0, 2); !retries.empty())
        OpenRetries = WholeNumber(retries);
}

void applyStartupLine(const std::string& line) {
    const std::string key = upperField(1, line);
    const std::string value = field(2, line);
    const std::string upperValue = upperAscii(value);

    if (key == "USB") {
        PortSetting = "USB, " + upperValue + ", " + upperField(3, line);
    } else if (key.size() == 4 && key.starts_with("COM") && key[3] >= '1' && key[3] <= '8') {
        applySerialLine(line);
    } else if (key == "REGISTRY") {
        // With the fallback line the port is off at 115200 with DTR, and the missing mode field
        // means DIRECT.
        applySerialLine(registryValue(kUtilityKey, "KELVORComm", "Unable to get port settings from registry",
                                      "COM1, OFF, 115200, DTR"));
    } else if (key == "PTR") {
        CompanyName = value;
        // Here the value is compared as written, not upper-cased.
        if (value == "REGISTRY") {
            const std::string company = GetRegString(kMachineSettingsRoot, kMiscKey, "CName");
            const std::string model = GetRegString(kMachineSettingsRoot, kMiscKey, "PName");
            // A company that is missing or empty becomes "VRN"; only a missing model becomes "".
            CompanyName = company == kRegistryMissing || company.empty() ? "VRN" : company;
            PrinterModel = model == kRegistryMissing ? "" : model;
        } else {
            PrinterModel = field(3, line);
        }
    } else if (key == "CONVERSION") {
        // Accepted for older files; it has no effect.
    } else if (key == "MYID") {
        DownloadID = upperValue == "REGISTRY"
                         ? registryValue(kUtilityKey, "KELVORID", "Unable to get Id from registry", "DefaultID")
                         : value;
    } else if (key == "MODE") {
        applyModeLine(line);
    } else if (key == "CONFIGURATION") {
        ConfigFileName = value;
    } else if (key == "FILE") {
        CommandFileName = upperValue == "REGISTRY"
                              ? registryValue(kUtilityKey, "KELVORFile", "Unable to get BRX File Name from registry", "")
                              : value;
    } else if (key == "PATH") {
        // Ensures a trailing backslash, so the file name found below can be appended directly.
        FilePath = value.ends_with('\\') ? value : value + "\\";
        CommandFileName = FilePath + firstCommandFileIn(FilePath);
    } else if (key == "ACTIVE_PATH") {
        ActivePath = value;
    } else if (key == "ACTIVE_DRIVE") {
        ActiveDrive = value;
    } else if (key == "PRE") {
        PreFile = value;
    } else if (key == "POST") {
        PostFile = value;
    } else if (key == "ROOT") {
        RootDrive = value;
    } else if (key == "STATUS") {
        StatusRecordOn = true;
        // Stays on unless the resulting name is NONE in any case, registry fallback included.
        StatusFile = upperValue == "REGISTRY"
                         ? registryValue(kUtilityKey, "StatusFile", "Unable to get Status File Name from registry", "NONE")
                         : value;
        if (upperAscii(StatusFile) == "NONE")
            StatusRecordOn = false;
    } else if (key == "DATA_FILE") {
        // As written: host file names differ by case, and a new file gets the name given here.
        DataFile = value;
    } else if (key == "FOREIGN_DRIVE") {
        ForeignDrive = upperValue;
    } else if (key == "APOSTROPHE") {
        ApostropheOn = firstCharacterIsE(value);
    } else if (key == "SKIPLOC") {
        SkipLocal = firstCharacterIsE(value);
    } else if (key == "USEOPOS") {
        // Only the first character is kept. Any value starting with R reads the registry, and any
        // other value can only turn own port settings off through "E". A registry value must be
        // "E" or "OPOS" as a whole, and the "TLQ" fallback keeps them on.
        std::string setting = upperValue.substr(0, 1);
        if (setting == "R")
            setting = upperAscii(registryValue(kUtilityKey, "Settings", "Unable to get OPOS setting from registry", "TLQ"));
        UseOwnPortSettings = !(setting == "E" || setting == "OPOS");
    } else if (key == "QOVA") {
        std::string saveFile = upperValue;
        if (saveFile == "REGISTRY")
            saveFile = upperAscii(registryValue(kUtilityKey, "KELVORPda", "Unable to get PDA setting from registry", "NONE"));
        if (saveFile == "NONE")
            return;
        if (QovaFileOpen) {
            Display("Error. Multiple QOVA file open requests");
            return;
        }
        OpenSaveFile(saveFile);
        // Set after the attempt whether or not the file opened, so any later QOVA line is refused.
        QovaFileOpen = true;
    } else {
        Display("Warning:  Unknown Startup Type in Configuration File");
        Display(line);
    }
}

void applyDirectoryLine(const std::string& line) {
    const std::string key = upperField(1, line);
    const std::string value = field(2, line);
    if (key == "SCRIPT") {
        // With nothing in the registry, the program's own folder is used.
        ScriptDir = upperAscii(value) == "REGISTRY"
                        ? registryValue(kUtilityKey, "ScriptDir", "Unable to get Script Directory from from registry",
                                        ProgramDirectory())
                        : value;
    } else if (key == "LOGO") {
        LogoDir = value;
    } else if (key == "FLASH") {
        FlashDir = value;
    } else if (key == "BOOT") {
        BootDir = value;
    } else {
        Display("Warning:  Unknown Directory Type in Configuration File");
        Display(line);
    }
}

// One row of the command table; `row` counts the section's data lines of this file from 0.
void applyUtilityLine(int& row, const std::string& line) {
    // A row past the table throws a subscript error, which ends this file.
    if (row < 0 || row >= kCommandTableRows)
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
    CommandTable[row] = {field(1, line), field(2, line), field(3, line)};
    ++row;
}

void applyLines(int16_t number) {
    Section section = Section::None;
    // Starts at 0 for each file, so a second file's utility section writes over rows from the top.
    int utilityRow = 0;
    while (!downloadFiles().atEnd(number)) {
        std::string line = downloadFiles().readLine(number);
        // Tested before the header check, so a header indented by a blank is skipped like any
        // other line.
        if (line.empty() || line[0] == '\'' || line[0] == ' ')
            continue;
        if (line[0] == '[') {
            // Compared as written, so a lower-case "[sta" is unknown. An unknown header keeps the
            // previous section in force for the lines that follow.
            const std::string header = line.substr(0, 4);
            if (header == "[STA")
                section = Section::Startup;
            else if (header == "[DIR")
                section = Section::Directory;
            else if (header == "[UTI")
                section = Section::Utility;
            else
                Display("Unknown File Section");
            continue;
        }
        // Cleaned after the header check, so comments are cut from data lines only.
        RemoveSpaces(false, line);
        switch (section) {
        case Section::Startup:
            applyStartupLine(line);
            break;
        case Section::Directory:
            applyDirectoryLine(line);
            break;
        case Section::Utility:
            applyUtilityLine(utilityRow, line);
            break;
        case Section::None:
            Display("Warning:  Unknown line in Configuration File");
            Display(line);
            break;
        }
    }
}

} // namespace

void ProcessConfigFile(const std::string& fileName) {
    // Set before the try so that CloseFile, which runs after the trap in every case, gets a
    // defined number even when opening fails.
    int16_t number = kFileNotOpened;
    try {
        number = OpenFile(fileName, kTextInput);
        // A failed open goes through the same error message as any other error.
        if (number == kFileNotOpened)
            throw platform::RuntimeError(platform::kBadFileNameOrNumber);
        applyLines(number);
    } catch (...) {
        Display(trappedErrorLine("Error Processing Config File: ", ": "));
    }
    CloseFile(number);
}
