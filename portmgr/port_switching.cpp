/*
 * Switches a port line's state tail, re-opens ports, applies serial and TCP setting changes, and
 * checks whether a port may take work. Each function catches any error and turns it into
 * PortErrText and a false result, so callers only test the bool. switchTail edits PortCfg in place
 * and redraws the list. ClearPortOK chains ClosePort, OnToOff, a pause, OpenPort and OffToOn.
 * ToggleFlowCtrlOk changes ComSettings before handing off to UpdateCom.
 */
#include "portmgr/port_switching.h"

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "portmgr/dialog_values.h"
#include "portmgr/ini_values.h"
#include "portmgr/main_window_services.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_line.h"
#include "portmgr/port_manager.h"
#include "portmgr/port_table.h"
#include "portmgr/serial_settings.h"

namespace {

// The time ClearPortOK leaves the line OFF before opening the port again.
constexpr int64_t kClearPauseMs = 4000;

// When no main window services are available, the redraw is skipped and only the table changes.
void redrawPortList() {
    if (MainWindowServices* windows = mainWindowServices())
        windows->UpdatePortDisp();
}

// Turns the state tail of PortCfg(port) to OFF (or to ON) when it reads the other way; the rest
// of the line is kept as written.
void switchTail(int port, bool turnOff, const char* heading) {
    try {
        // A reference, so the tail is rewritten in the table itself. A port outside the table
        // raises here and lands in the catch.
        std::string& line = PortCfg(port);
        // Worked: "COM3, 115200, DTR, ON" loses its last 2 characters and gains "OFF". The other
        // branch drops 3 and adds "ON". A line already in the wanted state is left alone but still
        // redrawn.
        if (turnOff && lineIsOn(line))
            line = line.substr(0, line.size() - 2) + "OFF";
        else if (!turnOff && lineIsOff(line))
            line = line.substr(0, line.size() - 3) + "ON";
        redrawPortList();
    } catch (...) {
        // The port number goes in front of the trapped error text, under the heading the caller
        // passed.
        PortErrText = "Port" + displayNumber(port) + platform::trappedErrorText(heading);
    }
}

} // namespace

void OnToOff(int port) { switchTail(port, true, " modComm OnToOff Error "); }

void OffToOn(int port) { switchTail(port, false, " modComm OffToOn Error "); }

bool ClearPortOK(int port) {
    try {
        // Copies: closing and the pause serve the window system, which may change the table.
        if (!ClosePort(std::string(PortCfg(port)), port)) {
            // The close failed, so OnToOff is not reached and the line keeps its ON tail.
            DisplayLine(PortErrText);
            return false;
        }
        OnToOff(port);
        // The window system is served during the pause while the line shows OFF.
        platform::dispatcher().waitFor(kClearPauseMs, nullptr);
        // Read again after the pause, since the table may have changed while the window system was
        // served.
        const std::string line = PortCfg(port);
        // OnToOff has already run, so a failed open leaves the line OFF.
        if (!OpenPort(line, port)) {
            DisplayLine(PortErrText);
            return false;
        }
        OffToOn(port);
        return true;
    } catch (...) {
        PortErrText = platform::trappedErrorText("modComm ClearPortOK Error ");
        return false;
    }
}

bool UpdateCom(const std::string& line, const std::string& state, int port) {
    try {
        // Raises for a line without a COM digit in its 4th character. The catch turns that into
        // PortErrText.
        const ComSetting& setting = comSettingOf(line);
        const auto object = PortCollection.item(port);
        // A missing settings record or an unusable baud raises, and an unknown flow gives false.
        // In every one of these cases ConfigureComm is not reached.
        if (!putSerialSettings(settingsRecordOf(*object), setting)) {
            PortErrText = line + " - Invalid flow control parameter";
            return false;
        }
        // Only an ON port has its device reconfigured. Otherwise just the settings record changes.
        if (state == "ON")
            object->ConfigureComm();
        return true;
    } catch (...) {
        PortErrText = platform::trappedErrorText("modComm UPdate Com Error ");
        return false;
    }
}

bool ToggleFlowCtrlOk(const std::string& line, int port) {
    try {
        // A reference: the toggle changes ComSettings itself and not the line text, which is why
        // the line keeps showing the old flow.
        ComSetting& setting = comSettingOf(line);
        // Any flow other than "DTR", an empty one included, becomes "DTR".
        setting.Flow = setting.Flow == "DTR" ? "XON" : "DTR";
    } catch (...) {
        PortErrText = platform::trappedErrorText("modComm ToggleFlowCtrlOk Error ");
        return false;
    }
    // Passed as ON whatever the line's tail says, so the device is reconfigured at once.
    return UpdateCom(line, "ON", port);
}

bool UpdateTcp(const std::string& line, const std::string& state, int) {
    try {
        if (state != "ON")
            return true;
        // The port typed with the refused address goes back as well: the client re-opens on
        // what its line shows.
        TcpAddr = iniField(line, 2);
        TcpPort = iniField(line, 3);
        DlgIpAddr = TcpAddr;
        DlgIpPort = TcpPort;
        PortErrText = "Can't change IP address on open TCP Port";
        return false;
    } catch (...) {
        PortErrText = platform::trappedErrorText("modComm UPdate TCP Error ");
        return false;
    }
}

static_assert(PortObjectTable::kPositions == kMaxPorts, "one port object per engine port");

bool PortReady(int port) {
    try {
        if (port <= 0) {
            PortErrText = "No Active Ports";
            return false;
        }
        // The busy check comes first, so a busy port reports active even when its line is off.
        if (PortIsBusy(port)) {
            PortErrText = "Port " + displayNumber(port) + " is active";
            return false;
        }
        // A port past the table's end raises in PortCfg and ends in the catch.
        if (lineMentionsOff(PortCfg(port))) {
            PortErrText = PortOffText(port);
            return false;
        }
        return true;
    } catch (...) {
        PortErrText = platform::trappedErrorText("modComm, PortReady ");
        return false;
    }
}

std::string PortOffText(int port) { return "Port " + displayNumber(port) + " is Off"; }
