/*
 * Defines the port table's globals and the 1-based access to its lines. resetPortTable returns
 * every global to its start value. PortLineTable maps port numbers onto a zero-based vector and
 * raises run-time error 9 outside 1..size(). comSettingOf finds the ComSettings entry from the
 * digit after "COM".
 */
#include "portmgr/port_table.h"

#include "platform/runtime_error.h"

PortLineTable PortCfg;
int16_t NumPorts = 0;
int16_t MaxPorts = 0;
std::array<ComSetting, kComNumbers> ComSettings;
std::string TcpAddr;
std::string TcpPort;
std::string UsbAdaptor1;
std::string UsbAdaptor2;
std::string PortErrText;

void resetPortTable() {
    PortCfg.assign({});
    NumPorts = 0;
    MaxPorts = 0;
    ComSettings = {};
    TcpAddr.clear();
    TcpPort.clear();
    UsbAdaptor1.clear();
    UsbAdaptor2.clear();
    PortErrText.clear();
}

std::string& PortLineTable::operator()(int i) {
    if (i < 1 || i > size())
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
    return lines_[static_cast<size_t>(i - 1)];
}

const std::string& PortLineTable::operator()(int i) const {
    // The const form goes through the checked one, so both raise the same way.
    return const_cast<PortLineTable&>(*this)(i);
}

ComSetting& comSettingOf(const std::string& line) {
    // Worked: "COM3, ..." has '3' at index 3, giving entry 2. A line of 3 characters or fewer
    // yields '\0' and raises.
    const char digit = line.size() > 3 ? line[3] : '\0';
    if (digit < '1' || digit > '9')
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
    return ComSettings[static_cast<size_t>(digit - '1')];
}
