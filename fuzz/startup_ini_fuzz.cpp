// Fuzz target for Startup.ini: the input is the whole file in the program folder, read as the
// printer utility reads it at start-up. The port table must hold only lines of the kinds it
// knows, in its fixed order, with settings the ports can take; saved and read again, it must
// come back as it was, or the save must be refused with the file left alone.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "portmgr/port_line.h"
#include "portmgr/port_table.h"
#include "portmgr/startup_ini.h"
#include "ports/tcp_link_name.h"

namespace {

// COM1..COM9, LPT1..LPT3, USB, TCP and the server line.
constexpr int kMostLines = 15;

const InputFolder& programFolder() {
    static const InputFolder folder("startup_ini_fuzz", "PELCOR_HOME");
    return folder;
}

// The order the table is built in: every COM line, then LPT, USB, TCP and the server line.
int rank(const std::string& line) {
    switch (portKind(line)) {
    case PortKind::Com:
        return 0;
    case PortKind::Lpt:
        return 1;
    case PortKind::Usb:
        return 2;
    case PortKind::Tcp:
        return 3;
    case PortKind::Server:
    case PortKind::Unknown:
        break;
    }
    return 4;
}

void checkTable() {
    check(NumPorts == PortCfg.size() && NumPorts <= kMostLines);
    for (int i = 2; i <= NumPorts; ++i)
        check(rank(PortCfg(i - 1)) <= rank(PortCfg(i)));
    for (const ComSetting& setting : ComSettings)
        check(setting.Baud.empty() || ((setting.Flow == "DTR" || setting.Flow == "XON") &&
                                       (setting.State == "ON" || setting.State == "OFF")));
    check(TcpPort.empty() || tcpPortNumber(TcpPort).has_value());
    check(StartupRefusals.size() <= 2);
    check(MaxPorts <= 6);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    programFolder().write("Startup.ini", content);
    resetPortTable();
    resetStartupSettings();

    check(Startup());
    checkTable();

    const std::vector<std::string> read = PortCfg.lines();
    SaveCommConfiguration();
    // A line that would not read back is refused, and the file stays as it was.
    if (!SaveErrText.empty()) {
        check(readBytes(programFolder().file("Startup.ini")) == content);
        return 0;
    }
    check(StartupCom());
    check(PortCfg.lines() == read);
    checkTable();
    return 0;
}
