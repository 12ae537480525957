#include "dltool_lean/usb_writes.h"

#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/trapped_error.h"
#include "dltool_lean/usb_module.h"

namespace lean {

namespace {

bool inDownload = false;  // a download holds the pipes
bool pipesHeld = false;   // and they opened

bool usbSelected() { return ConnectionMode == "USB"; }

void sendFailed() {
    Display(UsbModuleError());
    Abort = true;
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
        if (!OpenUSB()) {
            sendFailed();
            return;
        }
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
        pipesHeld = OpenUSB();
        if (!pipesHeld)
            sendFailed();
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

void CheckPort() {}

bool ReopenPort() { return true; }

bool LoadLogoBitmap(int16_t, const std::string&, const std::string&) {
    Display(kUsbNotSelected);
    return false;
}

} // namespace lean
