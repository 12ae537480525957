#pragma once
#include <string>
#include <vector>

#include "dltool/tool_procedures.h"
#include "tests/support/procedure_entries.h"

// The table's procedure entries, its baud-restore switch and its two default texts: a table that
// gains an entry without the list below gaining it fails to build.
static_assert(sizeof(ToolProcedures) == 15 * testsupport::kProcedureEntrySize +
                                            alignof(ToolProcedures) + 2 * sizeof(std::string));

// The names of the procedure entries of `p` that are empty.
inline std::vector<std::string> emptyToolEntries(const ToolProcedures& p) {
    return testsupport::emptyEntries({
        {"PortReady", bool(p.PortReady)},
        {"BeginDownload", bool(p.BeginDownload)},
        {"EndDownload", bool(p.EndDownload)},
        {"WaitForResponse", bool(p.WaitForResponse)},
        {"WaitData", bool(p.WaitData)},
        {"DownloadWaitForResponse", bool(p.DownloadWaitForResponse)},
        {"ConfigureDevices", bool(p.ConfigureDevices)},
        {"CheckPort", bool(p.CheckPort)},
        {"ReopenPort", bool(p.ReopenPort)},
        {"PortUnavailable", bool(p.PortUnavailable)},
        {"LoadLogoBitmap", bool(p.LoadLogoBitmap)},
        {"PortConfigLine", bool(p.PortConfigLine)},
        {"BaudLine", bool(p.BaudLine)},
        {"OposLine", bool(p.OposLine)},
        {"SerialLineApplied", bool(p.SerialLineApplied)},
    });
}
