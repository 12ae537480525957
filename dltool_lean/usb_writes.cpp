#include "dltool_lean/usb_writes.h"

#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/run_failure.h"
#include "dltool/trapped_error.h"
#include "dltool_lean/usb_module.h"
#include "portmgr/port_table.h"

namespace lean {

namespace {

bool inDownload = false;  // a download holds the pipes
bool pipesHeld = false;   // and they opened
std::string unavailable;  // why the last open found no printer

bool usbSelected() {
    if (ConnectionMode == "USB")
        return true;
    unavailable = kUsbNotSelected;
    return false;
}

void sendFailed() {
    Display(UsbModuleError());
    NoteRunFailure(PortFailure(UsbModuleError()));
    Abort = true;
}

// Opens the pipes; a printer that is not there is remembered as the port being unavailable,
// with the reason in `unavailable`.
bool findPrinter() {
    if (OpenUSB()) {
        unavailable.clear();
        PrinterReached = true;
        return true;
    }
    unavailable = UsbModuleError();
    if (unavailable.starts_with(kUsbNotFound))
        unavailable += " - no printer on the native USB driver: is it switched on and plugged in?";
    return false;
}

// Opens the pipes for a send; one that finds no printer stops the run with the reason.
bool openPipes() {
    if (findPrinter())
        return true;
    Display(UsbModuleError());
    NoteRunFailure(PortFailure(unavailable));
    Abort = true;
    return false;
}

} // namespace

void PortReady(const std::string& data) {
    try {
        if (data.empty())
            return;
        SendData = data;
        if (!usbSelected()) {
            Display(kUsbNotSelected);
            Abort = true;
            return;
        }
        if (inDownload) {
            // A download whose open failed has already said so.
            if (pipesHeld && !WriteUSB(data))
                sendFailed();
            return;
        }
        if (!openPipes())
            return;
        if (!WriteUSB(data))
            sendFailed();
        CloseUSB();
    } catch (...) {
        reportTrappedError("USB Write Error");
    }
}

void BeginDownload() {
    try {
        inDownload = true;
        pipesHeld = false;
        if (!usbSelected())
            return;
        pipesHeld = openPipes();
    } catch (...) {
        reportTrappedError("USB Write Error");
    }
}

void EndDownload() {
    if (pipesHeld)
        CloseUSB();
    inDownload = false;
    pipesHeld = false;
}

std::string PortUnavailable() {
    if (unavailable.empty() || (PrinterReached && unavailable != kUsbNotSelected))
        return "";
    return "port USB: " + unavailable;
}

void CheckPort() {}

bool ReopenPort() {
    // Outside USB mode nothing reached the printer, so nothing was reset.
    if (ConnectionMode != "USB")
        return true;
    if (!findPrinter()) {
        PortErrText = unavailable;
        return false;
    }
    CloseUSB();
    return true;
}

bool LoadLogoBitmap(int16_t, const std::string&, const std::string&) {
    unavailable = kUsbNotSelected;
    Display(kUsbNotSelected);
    return false;
}

} // namespace lean
