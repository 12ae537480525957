/*
 * Handles the lean build's "[POR" and "[DL_" script lines. It reads blank-separated parameters
 * through GetScriptParameters and switches the setup window's serial controls. Each handler clears
 * PortBusy while it changes settings and sets it again at the end. Errors are trapped and reported
 * under each handler's own text.
 */
#include "dltool_lean/port_lines.h"

#include <algorithm>
#include <array>

#include "dltool/command_handlers.h"
#include "dltool/command_parameters.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/dl_windows.h"
#include "dltool/tool_procedures.h"
#include "dltool/trapped_error.h"
#include "dltool_lean/lean_windows.h"
#include "platform/text_util.h"

namespace {

// These are the only accepted baud rates, matched as exact text: "9600" passes and "09600" does
// not.
constexpr std::array<const char*, 5> kBaudRates = {"9600", "19200", "38400", "57600", "115200"};

bool isSerialPort(const std::string& port) {
    // Only COM1 to COM8 pass once the caller has upper-cased the text: "com3" passes, while "COM9"
    // and "COM10" do not.
    return port.size() == 4 && port.starts_with("COM") && port[3] >= '1' && port[3] <= '8';
}

bool isBaudRate(const std::string& text) {
    return std::find(kBaudRates.begin(), kBaudRates.end(), text) != kBaudRates.end();
}

} // namespace

void ProcessPortConfig(const std::string& line) {
    try {
        const std::string port = platform::upperAscii(GetScriptParameters(1, false, line));
        if (!isSerialPort(port))
            return;
        PortBusy = false;
        PortSetting = port;
        // The serial switch is turned off before any new setting is taken.
        if (SetupForm)
            SetupForm->CommonBtnOff();

        PortStateText = platform::upperAscii(GetScriptParameters(2, false, line));
        if (PortStateText == "OFF") {
            PortOn = false;
            // The command file is still running.
            PortBusy = true;
            return;
        }
        // A state other than ON or OFF leaves PortOn false, but the line still goes on to baud
        // rate and flow control.
        PortOn = PortStateText == "ON";
        if (!PortOn)
            Display("Unknown Comm Cfgr state. S/B On or Off.");

        BaudRate = GetScriptParameters(3, false, line);
        if (!isBaudRate(BaudRate)) {
            Display("Invalid Baud Rate");
            // A bad rate falls back to 115200 instead of stopping the run.
            BaudRate = "115200";
        }
        FlowControl = platform::upperAscii(GetScriptParameters(4, false, line));
        if (FlowControl != "DTR" && FlowControl != "XON/XOFF") {
            Display("Configuration error.  Invalid flow control. ");
            FlowControl = "DTR";
        }

        if (LeanSetupForm)
            LeanSetupForm->ConfigurePorts();
        if (SetupForm)
            SetupForm->CommonBtnOn(false, 0);
        PortBusy = true;
    } catch (...) {
        reportTrappedError("Port Configuration Error");
    }
}

void RestoreBaud(const std::string& line) {
    try {
        // RESTORE in any case means the last configured BaudRate; any other text is taken as the
        // rate itself.
        const std::string baud = platform::upperAscii(line) == "RESTORE" ? BaudRate : line;
        const int16_t code = GetBaudCode(1, baud);
        // Abort is checked after the lookup, so an unknown rate or a run that has already stopped
        // switches nothing.
        if (Abort)
            return;
        PortBusy = false;
        if (SetupForm) {
            SetupForm->CommonBtnOff();
            // The switch is turned on again with the new rate's code, and then the installed
            // CheckPort procedure runs.
            SetupForm->CommonBtnOn(true, code);
        }
        toolProcedures().CheckPort();
        PortBusy = true;
    } catch (...) {
        reportTrappedError("Restore Baud Error");
    }
}
