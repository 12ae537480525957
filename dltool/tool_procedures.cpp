#include "dltool/tool_procedures.h"

#include "dltool/dl_globals.h"
#include "dltool/opos.h"
#include "dltool/port_waits.h"
#include "dltool/printer_reset.h"
#include "dltool/run_failure.h"
#include "dltool/usb_port_manager.h"
#include "platform/text_util.h"
#include "portmgr/port_table.h"

ToolProcedures fullToolProcedures() {
    ToolProcedures procedures;
    procedures.PortReady = dlcomm::PortReady;
    // The printer stays open between sends: a download has nothing to hold.
    procedures.BeginDownload = [] {};
    procedures.EndDownload = [] {};
    procedures.WaitForResponse = dlcomm::WaitForResponse;
    procedures.WaitData = dlcomm::WaitData;
    procedures.DownloadWaitForResponse = dlcomm::DownloadWaitForResponse;
    procedures.ConfigureDevices = dlcomm::ConfigureDevices;
    procedures.CheckPort = CheckPort;
    // The printer comes back from a reset on the USB printer class.
    procedures.ReopenPort = [] { return dlcomm::OpenPort("USB, P", 1); };
    procedures.PortUnavailable = [] {
        const bool off = platform::upperAscii(PortSetting).ends_with("OFF");
        if (!off || PrinterReached)
            return std::string();
        // No reason of the port's own: its line was OFF, so it was never opened.
        return PortFailure(PortErrText.empty() ? "the port is switched off, nothing was sent" : PortErrText);
    };
    procedures.LoadLogoBitmap = LoadLogoBitmap;
    procedures.OposLine = ProcessOPOSCommand;
    // The port comes from the setup window: port and baud lines of a command file change nothing.
    procedures.PortConfigLine = [](const std::string&) {};
    procedures.BaudLine = [](const std::string&) {};
    // The serial fields only feed the setup window: the printer stays on USB.
    procedures.SerialLineApplied = [] { PortSetting = "USB, PRINTER CLASS, ON"; };
    return procedures;
}

ToolProcedures& toolProcedures() {
    static ToolProcedures procedures = fullToolProcedures();
    return procedures;
}

DownloadWrites::DownloadWrites() { toolProcedures().BeginDownload(); }

DownloadWrites::~DownloadWrites() {
    try {
        toolProcedures().EndDownload();
    } catch (...) {
        // Letting go of the printer cannot fail in a way the download could still act on.
    }
}
