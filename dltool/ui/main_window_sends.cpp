// The main window's buttons: the sends by mode, the keyed send, Cancel, Reset, the clear buttons,
// Setup, Debug, the port switch on the port label and the command list.

#include <cctype>
#include <climits>

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "dltool/active_run.h"
#include "dltool/command_file.h"
#include "dltool/data_lines.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/file_downloads.h"
#include "dltool/flash_download.h"
#include "dltool/printer_reset.h"
#include "dltool/registry_settings.h"
#include "dltool/response_box.h"
#include "dltool/timeout_test.h"
#include "dltool/tool_procedures.h"
#include "dltool/trapped_error.h"
#include "dltool/ui/main_window.h"
#include "dltool/ui/setup_window.h"
#include "dltool/usb_port_manager.h"
#include "dltool/usb_port_object.h"
#include "platform/qt/latin1_text.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "portmgr/port_table.h"
#include "ports/port_interface.h"

namespace {

// The port line and index that a double-click on the port label opens and closes.
constexpr const char* kPortText = "USB, PRINTER CLASS";
constexpr int16_t kPort = 1;

// The number a count box holds: its leading whole number (blanks before it and a sign allowed),
// 0 when it starts with anything else. Run-time error 6 beyond 32 bits.
int32_t countIn(const QLineEdit& box) {
    const std::string text = latin1Bytes(box.text());
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Leading blanks and a sign are skipped, then digits are read until the first non-digit: "
    // -12abc" gives -12, and "abc" gives 0.
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // The loop allows up to INT_MAX + 1 so that "-2147483648" passes and becomes INT_MIN once
        // the sign is applied. "2147483648" passes the loop but throws at the check after the
        // sign.
        if (value > INT_MAX + 1LL)
            throw platform::RuntimeError(platform::kOverflow);
    }
    value = negative ? -value : value;
    if (value > INT_MAX)
        throw platform::RuntimeError(platform::kOverflow);
    return static_cast<int32_t>(value);
}

// The graphics kind a file name's last three characters (lower case) give; 0 for none.
int16_t graphicsKind(const std::string& lowerName) {
    // Names shorter than three characters are compared whole. "a.bmp" gives 2, "x.lgo" gives 3,
    // and "x.gif" gives 0.
    const std::string ending = lowerName.size() >= 3 ? lowerName.substr(lowerName.size() - 3) : lowerName;
    if (ending == "bmp")
        return 2;
    if (ending == "lgo")
        return 3;
    if (ending == "bin")
        return 1;
    if (ending == "gfx")
        return 4;
    return 0;
}

// Fresh receive state for a send; the send is marked running.
void startSend() {
    ClearResponseBox();
    StatusReceived.clear();
    ReceiveState = kReceiveCollectText;
    // PortBusy is set only after the receive state, the port check, the event flags and Abort are
    // reset. Each caller clears PortBusy after its catch block, whether or not the send threw.
    toolProcedures().CheckPort();
    InitEventFlags();
    Abort = false;
    PortBusy = true;
}

} // namespace

// Checks run in order: the input box, the port label, then RefuseWhileBusy. The first failing
// check shows its line and stops the send.
bool frmMain::readyToSend(const QLineEdit& from, const char* emptyLine) {
    if (from.text().isEmpty()) {
        Display(emptyLine);
        return false;
    }
    if (lblPort->text().isEmpty()) {
        Display("Please Select Port");
        return false;
    }
    return !RefuseWhileBusy();
}

void frmMain::btnSend_Click() {
    if (!readyToSend(*txtFrom, "Please Select 'From' File or Function"))
        return;
    // The ActiveRun lives for the whole send, including the catch. `stage` follows the section
    // being run, so the error line names it.
    const ActiveRun run;
    std::string stage = "Initialize Communication Error";
    try {
        startSend();
        const std::string from = latin1Bytes(txtFrom->text());
        if (optScript->isChecked()) {
            stage = "Script section Error";
            LoopLevel = 0;
            FileActive = false;
            DownloadMode = 1;
            ProcessCommandFile(from);
        } else if (OptFunction->isChecked()) {
            stage = "Function section Error";
            // A nonzero count hands the line and count to WaitForResponse. A count of 0 sends the
            // line through ProcessDataLine, and an empty line is only reported.
            if (const int32_t count = countIn(*txtInCount); count != 0)
                toolProcedures().WaitForResponse(from, count, false);
            else if (!from.empty())
                ProcessDataLine(from);
            else
                Display("Line empty, send ignored");
        } else if (optLogo->isChecked()) {
            stage = "Logo section Error";
            FileActive = false;
            DownloadMode = 2;
            // The lower-cased name decides the kind and is also the name passed to
            // DownloadGraphicsFile.
            const std::string name = platform::lowerAscii(from);
            if (const int16_t kind = graphicsKind(name); kind != 0)
                DownloadGraphicsFile(kind, name);
            else
                Display("Unknown file type, download aborted");
        } else if (optDownLoad->isChecked()) {
            stage = "Flash section Error";
            DownloadMode = 3;
            if (optFlash->isChecked())
                DownloadFlash(from);
            else if (optBoot->isChecked())
                DownloadBootFile(from);
            else
                Display(" Unknown File Type Command");
        } else {
            Display("Unknown option button selection");
        }
    } catch (...) {
        Display(trappedErrorLine("Error Number ", "  "));
        Display(stage);
    }
    // Cleared after the catch, so a send that threw does not leave the port marked busy.
    PortBusy = false;
}

// Shared by the keyed send. It checks the input box, resets the receive state as btnSend does, and
// passes the box's Latin-1 bytes to `send`. Errors go to a message box rather than the display.
void frmMain::sendInput(const std::function<void(const std::string&)>& send) {
    if (!readyToSend(*txtFromInput, "Please Input Data to Send"))
        return;
    const ActiveRun run;
    try {
        startSend();
        send(latin1Bytes(txtFromInput->text()));
    } catch (...) {
        MsgBox(trappedErrorLine("Cmd Err ", ": "));
    }
    PortBusy = false;
}

void frmMain::btnSendInput_Click() {
    sendInput([this](const std::string& data) {
        // A nonzero count takes precedence. Otherwise "1D FF" is matched in any case, so "1d ff"
        // resets the printer instead of being sent as a data line.
        if (const int32_t count = countIn(*txtKInCount); count != 0)
            toolProcedures().WaitForResponse(data, count, false);
        else if (platform::upperAscii(data) == "1D FF")
            ResetPrinter();
        else
            ProcessDataLine(data);
    });
}

// Only sets Abort. startSend clears it again at the next send.
void frmMain::btnCancel_Click() { Abort = true; }

void frmMain::btnReset_Click() {
    if (RefuseWhileBusy())
        return;
    const ActiveRun run;
    ResetPrinter();
}

void frmMain::btnClearResponse_Click() {
    txtFromInput->clear();
    txtKInCount->setText(QStringLiteral("0"));
    ClearResponseBox();
    StatusReceived.clear();
}

void frmMain::btnClearStatus_Click() { lstUtilityStatusBox->clear(); }

// Form_Load runs only the first time, and later presses show and raise the same window.
void frmMain::btnSetup_Click() {
    frmSetup& window = setup();
    if (!window.loaded())
        window.Form_Load();
    window.show();
    window.raise();
    window.activateWindow();
}

void frmMain::cmdTest_Click() { ShowDebugSettings(); }

// If the upper-cased caption does not end in "ON", the port is opened and PortSetting is switched
// to on. If it does, the port is closed only when its read has stopped; otherwise the port stays
// open and Abort is set.
void frmMain::lblPort_DblClick() {
    try {
        const std::string caption = platform::upperAscii(PortCaption());
        if (!caption.ends_with("ON")) {
            if (dlcomm::OpenPort(kPortText, kPort))
                dlcomm::OffToOn(kPort);
            else
                Display(PortErrText);
            return;
        }
        if (!UsbPortAt(kPort)->ReadStopped()) {
            Display("Unable to close port because Read is active");
            Abort = true;
        } else if (dlcomm::ClosePort(kPortText, kPort)) {
            dlcomm::OnToOff(kPort);
        } else {
            Display(PortErrText);
        }
    } catch (...) {
        Display(trappedErrorLine("", ": "));
    }
}

// Copies the selected row's command and count from CommandTable into the From and count boxes. No
// selection (-1) or a row past the table throws subscript-out-of-range, which is shown as "List
// Commands Error".
void frmMain::lstCommands_Click() {
    if (RefuseWhileBusy())
        return;
    try {
        const int item = lstCommands->currentRow();
        if (item < 0 || item >= kCommandTableRows)
            throw platform::RuntimeError(platform::kSubscriptOutOfRange);
        txtFrom->setText(latin1(CommandTable[item].command));
        txtInCount->setText(latin1(CommandTable[item].count));
    } catch (...) {
        Display(trappedErrorLine("", ": "));
        Display("List Commands Error");
    }
}
