/*
 * Sends the reset bytes 1D FF over USB in USB mode: open, write, close, with each step shown and
 * any thrown error turned into a "Reset Error" line.
 */
#include "dltool_lean/usb_reset.h"

#include <string>

#include "dltool/active_run.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/trapped_error.h"
#include "dltool_lean/usb_module.h"

void SendUsbReset() {
    try {
        if (RefuseWhileBusy())
            return;
        const ActiveRun run;
        if (ConnectionMode != "USB")
            return;
        Display("Opening USB Port");
        if (!OpenUSB()) {
            Display(UsbModuleError());
            return;
        }
        Display("Sending Reset to USB Port");
        if (!WriteUSB(std::string("\x1D\xFF", 2)))
            Display(UsbModuleError());
        Display("Closing USB Port");
        // This is reached after a failed write too, so the pipes opened above are let go either
        // way.
        CloseUSB();
    } catch (...) {
        Display(trappedErrorLine("Error ", ": "));
        Display("Reset Error");
    }
}
