/*
 * Fills one ToolProcedures table with the lean build's functions and lambdas, then installs it by
 * assigning it to toolProcedures(), which replaces the whole previous table.
 */
#include "dltool_lean/lean_procedures.h"

#include "dltool/dl_globals.h"
#include "dltool/tool_procedures.h"
#include "dltool_lean/lean_waits.h"
#include "dltool_lean/lean_windows.h"
#include "dltool_lean/port_lines.h"
#include "dltool_lean/usb_writes.h"

void InstallLeanProcedures() {
    ToolProcedures procedures;
    procedures.PortReady = lean::PortReady;
    procedures.BeginDownload = lean::BeginDownload;
    procedures.EndDownload = lean::EndDownload;
    procedures.WaitForResponse = lean::WaitForResponse;
    procedures.WaitData = lean::WaitData;
    procedures.DownloadWaitForResponse = lean::DownloadWaitForResponse;
    // No port is held between sends: nothing to open at start-up.
    procedures.ConfigureDevices = [] { return true; };
    procedures.CheckPort = lean::CheckPort;
    procedures.ReopenPort = lean::ReopenPort;
    procedures.PortUnavailable = lean::PortUnavailable;
    procedures.LoadLogoBitmap = lean::LoadLogoBitmap;
    // "[OPO" lines reach an empty handler and are ignored.
    procedures.OposLine = [](const std::string&) {};
    procedures.PortConfigLine = ProcessPortConfig;
    procedures.BaudLine = RestoreBaud;
    // After a failed run, the baud rate is not restored.
    procedures.RestoreBaudAfterError = false;
    // A serial configuration line still leaves the tool on USB. When the lean setup window exists,
    // ticking its USB box runs that box's click handler.
    procedures.SerialLineApplied = [] {
        PortSetting = "USB";
        ConnectionMode = "USB";
        if (LeanSetupForm)
            LeanSetupForm->SetChkUSB(1);
    };
    procedures.DefaultPortSetting = "USB";
    procedures.DefaultConnectionMode = "USB";
    toolProcedures() = procedures;
}
