/*
 * Adds, opens and closes the download tool's USB device, and keeps the ON/OFF ending of
 * PortSetting and the main window's port line in step. Each function catches its own exceptions
 * and reports failure through PortErrText rather than throwing. ConfigureDevices adds the device
 * from PortSetting and opens it only when that line ends in ON, turning the ending to OFF if the
 * open fails.
 */
#include "dltool/usb_port_manager.h"

#include "dltool/dl_globals.h"
#include "dltool/dl_windows.h"
#include "dltool/port_open_reason.h"
#include "dltool/usb_port_object.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "portmgr/port_manager.h"
#include "portmgr/port_table.h"
#include "ports/port_interface.h"

namespace dlcomm {

namespace {

constexpr const char* kUnknownDeviceType = "Unknown Device Type";

// The first six characters, or the whole line if it is shorter: "USB, PRINTER CLASS" gives "USB,
// P".
std::string deviceKey(const std::string& portLine) { return portLine.substr(0, 6); }

// The last `count` characters, upper-cased; shorter text is used whole, so "on" gives "ON".
std::string lastChars(const std::string& text, size_t count) {
    return platform::upperAscii(text.size() > count ? text.substr(text.size() - count) : text);
}

void showPortLine() {
    if (MainForm)
        MainForm->UpdatePortDisp();
}

} // namespace

bool ConfigureDevices() {
    try {
        if (!AddDevice(PortSetting, 1))
            return false;
        if (lastChars(PortSetting, 2) == "ON" && !OpenPort(PortSetting, 1)) {
            OnToOff(1);
            return false;
        }
        return true;
    } catch (...) {
        PortErrText = platform::trappedErrorText("modComm ConfigureDevices Error ");
        return false;
    }
}

// Only an ending of ON is replaced, so "..., On" becomes "..., OFF". The index is used only in the
// error text, and the port line is refreshed either way.
void OnToOff(int16_t index) {
    try {
        if (lastChars(PortSetting, 2) == "ON")
            PortSetting = PortSetting.substr(0, PortSetting.size() - 2) + "OFF";
        showPortLine();
    } catch (...) {
        PortErrText = platform::trappedErrorText("Port" + std::to_string(index) + " modComm OnToOff Error ");
    }
}

void OffToOn(int16_t index) {
    try {
        if (lastChars(PortSetting, 3) == "OFF")
            PortSetting = PortSetting.substr(0, PortSetting.size() - 3) + "ON";
        showPortLine();
    } catch (...) {
        PortErrText = platform::trappedErrorText("Port" + std::to_string(index) + " modComm OnToOff Error ");
    }
}

bool AddDevice(const std::string& portLine, int16_t index) {
    try {
        if (AddUsb(deviceKey(portLine), index))
            return true;
        PortErrText = kUnknownDeviceType;
        return false;
    } catch (...) {
        PortErrText = platform::trappedErrorText("modComm AddDevice Error ");
        return false;
    }
}

// Success sets PrinterReached. On failure the message names the index and the reason
// PortOpenReason gives for the port's last error.
bool OpenPort(const std::string& portLine, int16_t index) {
    try {
        const std::string key = deviceKey(portLine);
        if (OpenUsb(key, index)) {
            PrinterReached = true;
            return true;
        }
        PortErrText = "Port:" + std::to_string(index) + ".  " + kUnknownDeviceType + " - " +
                      PortOpenReason(key, UsbPortAt(index)->LastError());
        return false;
    } catch (...) {
        PortErrText = platform::trappedErrorText("modComm OpenPort Error ");
        return false;
    }
}

// Only lines starting with "USB", in any case, are closed; the index is ignored.
bool ClosePort(const std::string& portLine, int16_t) {
    try {
        if (platform::upperAscii(portLine.substr(0, 3)) == "USB")
            return CloseUsb(deviceKey(portLine), STOP_R_FORCE);
        PortErrText = kUnknownDeviceType;
        return false;
    } catch (...) {
        PortErrText = platform::trappedErrorText("modComm ClosePort Error ");
        return false;
    }
}

// The read shutdown and the close are both attempted, and each failure writes PortErrText, so the
// later error wins. The function still returns true unless something throws.
bool CloseUsb(const std::string& key, int32_t stopCode) {
    try {
        const auto port = UsbPortNamed(key);
        if (!port->ReadShutdown(stopCode))
            PortErrText = port->LastError();
        if (!port->CloseComm())
            PortErrText = port->LastError();
        return true;
    } catch (...) {
        PortErrText = platform::trappedErrorText("modComm Close USB Error ");
        return false;
    }
}

} // namespace dlcomm
