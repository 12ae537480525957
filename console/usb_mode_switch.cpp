#include "console/usb_mode_switch.h"

#include <cstdint>

#include "console_line/console_line_writer.h"
#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_line.h"
#include "portmgr/port_manager.h"
#include "portmgr/port_switching.h"
#include "portmgr/port_table.h"
#include "portmgr/startup_ini.h"
#include "script/engine_pass.h"
#include "script/line_converters.h"
#include "script/parameter_splitter.h"
#include "script/script_support.h"
#include "script/timed_wait.h"

namespace {

constexpr int kSwitchSettleMs = 1000;   // after the switch command and after the reset
constexpr int kPrefixPauseMs = 300;     // between the printer-class prefix and its command
constexpr int kReconnectWaitMs = 5000;  // the printer comes back on the bus meanwhile

const char* const kReset = "1D FF";
const char* const kCableSteps = "\r\n1.  Disconnect one end of the USB cable"
                                "\r\n2.  Reconnect the cable"
                                "\r\n3.  Press OK to remove this message.";

struct ModeTexts {
    const char* key;           // the device key of a port line that uses the interface
    const char* line;          // the port line written
    const char* alreadyActive; // the port already uses the interface
    const char* otherLink;     // switched on a link other than USB
    const char* prompt;        // the first line of the replug prompt
    const char* openError;
    const char* done;
};

const ModeTexts& textsFor(UsbMode mode) {
    static const ModeTexts native{kNativeUsbKey,
                                  kNativeUsbLine,
                                  "Native Mode USB Is Active",
                                  "Native Mode USB is Active",
                                  "To enable Native Mode, please: ",
                                  "Error opening Native USB",
                                  "Native Mode USB is Active"};
    static const ModeTexts printerClass{kPrinterClassUsbKey,
                                        kPrinterClassUsbLine,
                                        "Printer Class USB Is Active",
                                        "Printer Class USB Is Active",
                                        "To enable Printer Class Mode, please: ",
                                        "Error opening Printer Class USB",
                                        "Printer Class USB Is Active"};
    return mode == UsbMode::Native ? native : printerClass;
}

// Converts `hex` and writes it, waiting for `replyCount` reply bytes. A conversion failure is
// shown here; a failed write or a cancel has been shown by the exchange.
bool sendHex(const char* hex, int32_t replyCount, bool hexDisplay, int port, const PageLine& show) {
    if (!ProcessDataLine(hex)) {
        show(ParseErrText);
        return false;
    }
    return WriteReadOk(ParamResult, replyCount, hexDisplay, port);
}

// The printer's switch command: for the printer class a prefix, then the command whose one
// reply byte is shown in hex.
bool sendSwitchCommand(UsbMode mode, int port, const PageLine& show) {
    if (mode == UsbMode::Native)
        return sendHex("1F 0B 4E 1F 43 00", 0, false, port, show) &&
               WaitFileTimeOk(port, kSwitchSettleMs);
    return sendHex("1B 5B 7D", 0, false, port, show) && WaitFileTimeOk(port, kPrefixPauseMs) &&
           sendHex("1F 0A A3 01 00 00 00 00 A0 A9 01", 1, true, port, show) &&
           WaitFileTimeOk(port, kSwitchSettleMs);
}

// The port object is found by the device key of the line it was made for. Once the line names
// the other interface the object is filed under the new key, so that closing and reopening the
// port by its line still reach it.
void fileObjectUnderLineKey(int port) {
    const std::string key = deviceKey(PortCfg(port));
    const std::string old = PortCollection.keyAt(port);
    if (old.empty() || platform::equalsIgnoringCase(old, key) || PortCollection.contains(key))
        return;
    std::shared_ptr<PortInterface> object = PortCollection.item(port);
    PortCollection.remove(old);
    PortCollection.add(key, std::move(object), port);
}

} // namespace

void SetPrinterUsbMode(UsbSwitchPage& page, UsbMode mode) {
    const ModeTexts& texts = textsFor(mode);
    try {
        // The engine stays off the port until the switch is done, so that nothing else is
        // written to the printer while it changes its interface; the other ports go on.
        const int port = page.console.SelectedPort();
        const PortHold hold(port);
        page.console.SetCommandsLeft(KwConsole::kCommandsOffWindow);
        if (deviceKey(PortCfg(port)) == texts.key) {
            page.show(texts.alreadyActive);
            return;
        }
        if (!sendSwitchCommand(mode, port, page.show))
            return;
        if (portKind(PortCfg(port)) != PortKind::Usb) {
            // The engine sends the reset once the switch is done; the link watchdog then closes
            // and reopens the link.
            ResetPrinter(port);
            platform::dispatcher().wake();
            page.show(texts.otherLink);
            return;
        }
        if (!sendHex(kReset, 0, false, port, page.show) || !WaitFileTimeOk(port, kSwitchSettleMs))
            return;
        OnToOff(port);
        PortCfg(port) = texts.line;
        fileObjectUnderLineKey(port);
        if (page.usbPromptOn) {
            page.messageBox(std::string(texts.prompt) + kCableSteps);
        } else {
            page.show("Connecting to USB");
            if (!WaitFileTimeOk(port, kReconnectWaitMs))
                return;
        }
        if (!OpenUsb(deviceKey(PortCfg(port)), port)) {
            // The port did not open: its line says so, and it can be switched on from the port
            // list once the printer is back. The table is not saved.
            OnToOff(port);
            page.show(texts.openError);
            return;
        }
        OffToOn(port);
        SaveCommConfiguration();
        if (!SaveErrText.empty())
            DisplayLine(SaveErrText);
        else
            page.show(texts.done);
    } catch (...) {
        page.show(platform::trappedErrorText("frmMain, DisplayConfigurationList Error: "));
    }
}

void SetProgramUsbMode(KwConsole& console, UsbMode mode) {
    try {
        PortCfg(console.SelectedPort()) = textsFor(mode).line;
    } catch (...) {
        // No port selected: there is no line to replace, and the table is saved as it stands.
    }
    SaveCommConfiguration();
}
