/*
 * Resets the printer and brings its USB link back. ResetPrinter checks the port, resets the shared
 * receive state and sends the reset bytes through the tool's PortReady, then hands over to
 * ResetCleanup. ResetCleanup runs RestartLinkAfterReset and then ends the run. Each level catches
 * its own exceptions, shows a message and sets Abort, so a failure does not reach the caller.
 */
#include "dltool/printer_reset.h"

#include <string>

#include "dltool/command_handlers.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/run_failure.h"
#include "dltool/timeout_test.h"
#include "dltool/tool_procedures.h"
#include "dltool/trapped_error.h"
#include "dltool/usb_port_manager.h"
#include "dltool/usb_port_object.h"
#include "portmgr/port_table.h"

void ResetPrinter() {
    try {
        toolProcedures().CheckPort();
        InitEventFlags();
        Abort = false;
        PortBusy = true;
        // The explicit length of 2 keeps both bytes in the string, including the non-ASCII 0xFF.
        toolProcedures().PortReady(std::string("\x1D\xFF", 2));
        // PortReady catches its own errors, so the link restart runs even when the write set
        // Abort.
        ResetCleanup();
    } catch (...) {
        Display(trappedErrorLine("Error ", ": "));
        Display("Reset Error");
        Abort = true;
    }
}

void RestartLinkAfterReset() {
    // The first, short delay comes before the line is marked OFF; the longer one comes before
    // ReopenPort tries the printer again.
    DelayCommand("08");
    dlcomm::OnToOff(1);
    DelayCommand("80");
    if (toolProcedures().ReopenPort()) {
        dlcomm::OffToOn(1);
    } else {
        // The printer did not come back: the step that restarted the link fails, whether or not
        // anything follows it.
        Display(PortErrText);
        NoteRunFailure(PortFailure(PortErrText));
        Abort = true;
    }
}

void ResetCleanup() {
    try {
        RestartLinkAfterReset();
        PortBusy = false;
        // Set even when the reopen failed, because RestartLinkAfterReset reports that through
        // Abort rather than by throwing.
        ResetEndedRun = true;
    } catch (...) {
        Display(trappedErrorLine("Error ", ": "));
        Display("Reset Cleanup Error");
        Abort = true;
    }
}

void CheckPort() {
    try {
        // The result is discarded: only whether the lookup throws matters.
        UsbPortAt(1);
    } catch (...) {
        Display(trappedErrorLine("Error Number ", "  "));
        Display("Port Error.  Has Port been selected?");
        Abort = true;
    }
}
