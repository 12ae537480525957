/*
 * Reads Startup.ini into the port table and the program's other settings, and writes the port
 * lines back into its Communication section. StartupCom builds port lines from the COM, LPT, USB,
 * TCP and SECONDARY keys. StartupOther fills the OTHER-section values and falls back to defaults
 * for missing or unreadable numbers. SaveCommConfiguration checks and gathers every line before it
 * writes the section.
 */
#include "portmgr/startup_ini.h"

#include <algorithm>
#include <vector>

#include "platform/paths.h"
#include "platform/profile_ini.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "portmgr/ini_values.h"
#include "portmgr/port_line.h"
#include "portmgr/port_table.h"
#include "portmgr/tcp_address_entry.h"
#include "ports/tcp_link_name.h"

using platform::upperAscii;

// OTHER-section settings. SaveErrText and StartupRefusals below hold the outcome of the last save
// and of the last start-up read.
std::string FormType;
int16_t FlashSectors = 0;
bool AutoMode = false;
std::string AutoModeText;
int16_t LoaderRam = 0;
std::string SaveErrText;
std::vector<std::string> StartupRefusals;

void resetStartupSettings() {
    FormType.clear();
    FlashSectors = 0;
    AutoMode = false;
    AutoModeText.clear();
    LoaderRam = 0;
    SaveErrText.clear();
    StartupRefusals.clear();
}

namespace {
const char* const kCommunication = "Communication";
const char* const kOther = "OTHER";
// Ceiling for the MAXPORTS value read from the file.
constexpr int16_t kMaxPortLines = 6;

bool isAcceptedBaud(const std::string& baud) {
    static const char* const rates[] = {"115200", "57600", "38400", "19200", "9600"};
    return std::any_of(std::begin(rates), std::end(rates), [&](const char* r) { return baud == r; });
}

// Only "ON" in any letter case reads as ON. Any other text, an empty field included, reads as OFF.
std::string stateFrom(const std::string& field) {
    return upperAscii(field) == "ON" ? "ON" : "OFF";
}
} // namespace

std::string startupIniPath() {
    return platform::Paths::join(platform::Paths::programFolder(), "Startup.ini");
}

// Both reads run even when one of them fails, and the result is true regardless.
bool Startup() {
    StartupCom();
    StartupOther();
    return true;
}

bool StartupCom() {
    try {
        const platform::ProfileIni ini(startupIniPath());
        std::vector<std::string> lines;
        // Works on a copy with blanked baud rates, so a COM key missing from the file leaves its
        // entry without a baud while its Flow and State keep their old values.
        auto comSettings = ComSettings;
        for (auto& setting : comSettings)
            setting.Baud.clear();
        std::string tcpAddr;
        // The port starts from the current one, so it survives a file without a TCP key, while the
        // address starts empty.
        std::string tcpPort = TcpPort;
        std::vector<std::string> refusals;

        for (int n = 1; n <= kComNumbers; ++n) {
            const std::string name = "COM" + std::to_string(n);
            const auto value = readIniValue(ini, kCommunication, name);
            if (!value)
                continue;
            ComSetting& s = comSettings[static_cast<size_t>(n - 1)];
            // Worked: "COM2=57600, xon, on" gives "COM2, 57600, XON, ON". An unknown rate becomes
            // 115200, and any flow but XON becomes DTR.
            s.Baud = isAcceptedBaud(iniField(*value, 1)) ? iniField(*value, 1) : "115200";
            s.Flow = upperAscii(iniField(*value, 2)) == "XON" ? "XON" : "DTR";
            s.State = stateFrom(iniField(*value, 3));
            lines.push_back(name + ", " + s.Baud + ", " + s.Flow + ", " + s.State);
        }
        // Only LPT1 to LPT3 are looked for.
        for (int n = 1; n <= 3; ++n) {
            const std::string name = "LPT" + std::to_string(n);
            if (const auto value = readIniValue(ini, kCommunication, name))
                lines.push_back(name + ", " + stateFrom(iniField(*value, 1)));
        }
        if (const auto value = readIniValue(ini, kCommunication, "USB")) {
            const std::string mode = iniField(*value, 1);
            const std::string upperMode = upperAscii(mode);
            // A known mode keeps the letter case it was written in. Anything else becomes NATIVE.
            const bool known = upperMode == "NATIVE" || upperMode == "PRINTER CLASS";
            lines.push_back("USB, " + (known ? mode : std::string("NATIVE")) + ", " +
                            stateFrom(iniField(*value, 2)));
        }
        if (const auto value = readIniValue(ini, kCommunication, "TCP")) {
            std::string port = kDefaultTcpPort;
            std::string state = "OFF";
            // The second field is either a state or a port. "host, ON" keeps the default port,
            // while "host, 5000, ON" takes 5000 and reads the state from field 3. Field 3 can only
            // turn the state ON, never OFF.
            const std::string second = iniField(*value, 2);
            if (upperAscii(second) == "ON" || upperAscii(second) == "OFF")
                state = upperAscii(second);
            else if (!second.empty())
                port = second;
            if (upperAscii(iniField(*value, 3)) == "ON")
                state = "ON";
            // An unusable port drops the whole TCP line and records why, rather than falling back
            // to a default.
            if (tcpPortNumber(port)) {
                tcpAddr = iniField(*value, 1);
                tcpPort = port;
                lines.push_back("TCP, " + tcpAddr + ", " + tcpPort + ", " + state);
            } else {
                refusals.push_back("Startup.ini TCP line left out. " + tcpPortRefusal(port));
            }
        }
        // Read with the plain rule: a value of the default's length ("NONE") is no server line.
        const std::string server = ini.getString(kCommunication, "SECONDARY", "NONE");
        // A value of any other length must parse as a server line with a usable port in its third
        // field. It is then kept exactly as written.
        if (server.size() != 0 && server.size() != 4) {
            const std::string port = iniField(server, 3);
            if (portKind(server) != PortKind::Server)
                refusals.push_back("Startup.ini SECONDARY line left out. Not a server line");
            else if (tcpPortNumber(port))
                lines.push_back(server);
            else
                refusals.push_back("Startup.ini SECONDARY line left out. " + tcpPortRefusal(port));
        }

        // The globals change only here, after every key was read without raising, so a failed read
        // leaves them as they were.
        ComSettings = comSettings;
        TcpAddr = tcpAddr;
        TcpPort = tcpPort;
        StartupRefusals = std::move(refusals);
        // NumPorts and PortCfg are set together, so every line read counts as in use.
        NumPorts = static_cast<int16_t>(lines.size());
        PortCfg.assign(std::move(lines));
        return true;
    } catch (...) {
        return false;
    }
}

bool StartupOther() {
    try {
        const platform::ProfileIni ini(startupIniPath());
        const auto read = [&](const char* key) { return readIniValue(ini, kOther, key); };
        // The target is set to its default first, so a missing key or a value iniNumber cannot
        // read leaves the default.
        const auto readNumber = [&](const char* key, int16_t& target, int16_t defaultValue) {
            target = defaultValue;
            if (const auto value = read(key))
                if (const auto number = iniNumber(iniField(*value, 1)))
                    target = *number;
        };

        FormType = "UTILITY";
        if (const auto value = read("FORM"))
            FormType = upperAscii(iniField(*value, 1));
        // Worked: MAXPORTS=10 is cut to 6, and a missing key gives 1.
        readNumber("MAXPORTS", MaxPorts, 1);
        MaxPorts = std::min(MaxPorts, kMaxPortLines);
        UsbAdaptor1.clear();
        if (const auto value = read("USBADAPTOR1"))
            UsbAdaptor1 = upperAscii(iniField(*value, 1));
        UsbAdaptor2.clear();
        if (const auto value = read("USBADAPTOR2"))
            UsbAdaptor2 = upperAscii(iniField(*value, 1));
        readNumber("FLASHSECTORS", FlashSectors, 999);
        AutoModeText.clear();
        AutoMode = false;
        // AutoMode is on whenever the key exists, whatever its value. The raw value is kept as
        // text.
        if (const auto value = read("AUTOMODE")) {
            AutoModeText = *value;
            AutoMode = true;
        }
        readNumber("LOADERRAM", LoaderRam, 250);
        return true;
    } catch (...) {
        return false;
    }
}

void SaveCommConfiguration() {
    SaveErrText.clear();
    try {
        // Checked and gathered first; a later line with the same key replaces the earlier value
        // in its place.
        std::vector<std::pair<std::string, std::string>> entries;
        // Only the lines in use are saved, even if PortCfg holds more.
        const int count = NumPorts;
        for (int i = 1; i <= count; ++i) {
            std::string line = PortCfg(i);
            // A server line has no key of its own, so it is saved under SECONDARY with the whole
            // line as its value, which is how StartupCom reads it back.
            if (portKind(line) == PortKind::Server)
                line = "SECONDARY, " + line;
            const size_t comma = line.find(',');
            if (comma == std::string::npos) {
                SaveErrText = "Internal Err.  Missing parameter";
                return;
            }
            // Worked: "COM3, 115200, DTR, ON" gives key "COM3" and value "115200, DTR, ON".
            const std::string key = iniField(line, 1);
            std::string value = line.substr(comma + 1);
            // Leading blanks are removed, and a value of only blanks becomes empty.
            value.erase(0, value.find_first_not_of(' '));
            // A value the reader would cut or unquote would come back as another port line.
            if (platform::ProfileIni::readBack(value) != value) {
                SaveErrText = "Error saving comm configuration: the " + key +
                              " line would not read back as saved";
                return;
            }
            // Keys match without regard to letter case, so "com3" and "COM3" share one entry.
            const auto same = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
                return platform::equalsIgnoringCase(e.first, key);
            });
            if (same != entries.end())
                same->second = value;
            else
                entries.emplace_back(key, value);
        }
        std::vector<std::string> sectionLines;
        for (const auto& [key, value] : entries)
            sectionLines.push_back(key + "=" + value);
        // Reached only after every line passed its checks, so a refused line means no section is
        // written.
        platform::ProfileIni ini(startupIniPath());
        if (!ini.writeSection(kCommunication, sectionLines))
            SaveErrText = "Error saving comm configuration";
    } catch (...) {
        SaveErrText = platform::trappedErrorText("modConfig, SaveCommConfiguration Error ");
    }
}
