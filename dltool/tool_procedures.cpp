#include "dltool/tool_procedures.h"

#include "dltool/dl_globals.h"
#include "dltool/opos.h"
#include "dltool/port_waits.h"
#include "dltool/printer_reset.h"
#include "dltool/usb_port_manager.h"

ToolProcedures fullToolProcedures() {
    ToolProcedures procedures;
    procedures.PortReady = dlcomm::PortReady;
    procedures.WaitForResponse = dlcomm::WaitForResponse;
    procedures.WaitData = dlcomm::WaitData;
    procedures.DownloadWaitForResponse = dlcomm::DownloadWaitForResponse;
    procedures.ConfigureDevices = dlcomm::ConfigureDevices;
    procedures.CheckPort = CheckPort;
    // The printer comes back from a reset on the USB printer class.
    procedures.ReopenPort = [] { return dlcomm::OpenPort("USB, P", 1); };
    procedures.LoadLogoBitmap = LoadLogoBitmap;
    procedures.OposLine = ProcessOPOSCommand;
    // The serial fields only feed the setup window: the printer stays on USB.
    procedures.SerialLineApplied = [] { PortSetting = "USB, PRINTER CLASS, ON"; };
    return procedures;
}

ToolProcedures& toolProcedures() {
    static ToolProcedures procedures = fullToolProcedures();
    return procedures;
}

DownloadWrites::DownloadWrites() {
    if (toolProcedures().BeginDownload)
        toolProcedures().BeginDownload();
}

DownloadWrites::~DownloadWrites() {
    try {
        if (toolProcedures().EndDownload)
            toolProcedures().EndDownload();
    } catch (...) {
        // Letting go of the printer cannot fail in a way the download could still act on.
    }
}
