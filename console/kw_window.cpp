/*
 * Builds the fixed-size KW window with every control at a set position and wires each button to a
 * handler. Most handlers pass the console and the page's status list, as `show`, to the printer
 * actions or the USB mode switch. Form_Load starts a one-second timer and fills the page from the
 * command list and [KWPRINTER]. The timer then runs the port start-up check once and disables the
 * printer buttons when the check fails. Closing the window ends the process through the services.
 */
#include "console/kw_window.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "console/console_procedures.h"
#include "console/kw_printer_actions.h"
#include "console/kw_printer_file.h"
#include "console/usb_mode_switch.h"
#include "platform/qt/latin1_text.h"
#include "portmgr/port_line.h"
#include "portmgr/port_table.h"
#include "widgets/placed_controls.h"
#include "widgets/status_list_view.h"

namespace {

// The timer repeats, so its handler stops it first to run the check only once.
constexpr int kStartCheckMs = 1000;

} // namespace

frmKW::frmKW(KwPageServices services) : services_(std::move(services)) {
    setWindowTitle(latin1("KW Print Utility"));
    setFixedSize(720, 610);

    const kwpage::Header header = kwpage::placeHeader(*this, "KW Printer Utility", 420, 480, 220);
    Label1 = header.title;
    lblVersionKW = header.version;
    imgKW = header.logo;

    lblKWConfiguration =
        place<QLabel>(this, 20, 80, 340, 20, latin1("Send Selected Configuration Command"));
    lstKWConfiguration = place<QListWidget>(this, 20, 102, 340, 150);
    cmdConfiguration = place<QPushButton>(this, 20, 258, 110, 30, latin1("Send"));
    cmdKWFirmwareVersion =
        place<QPushButton>(this, 380, 120, 220, 30, latin1("Display Firmware Version"));
    cmdKWReset = place<QPushButton>(this, 380, 158, 220, 30, latin1("Reset Printer"));
    cmdKWDLoad = place<QPushButton>(this, 380, 196, 220, 30, latin1("Download Firmware"));

    LblKwUSBPrntCon =
        place<QLabel>(this, 20, 300, 340, 20, latin1("Use to configure printer for selected USB type"));
    fraKWSetUSB = place<QGroupBox>(this, 20, 322, 340, 90, latin1("USB Printer Control"));
    optKWNativeUSB = place<QRadioButton>(fraKWSetUSB, 12, 26, 150, 24, latin1("KW Native"));
    optKWUSBPrinterClass = place<QRadioButton>(fraKWSetUSB, 12, 54, 150, 24, latin1("Printer Class"));
    // Native is the default choice; Form_Load selects Printer Class when the port line's device
    // key is the printer-class USB key.
    optKWNativeUSB->setChecked(true);
    cmdKWSetUSB = place<QPushButton>(fraKWSetUSB, 170, 36, 158, 30, latin1("Set USB In Printer"));

    LblUSBprogCon =
        place<QLabel>(this, 380, 300, 330, 20, latin1("Use to configure program for selected USB type."));
    FrameKwUSBSet = place<QGroupBox>(this, 380, 322, 320, 90, latin1("USB Program Control"));
    CmdKwSetNative = place<QPushButton>(FrameKwUSBSet, 12, 36, 142, 30, latin1("KW Native"));
    CmdKwSetPClass = place<QPushButton>(FrameKwUSBSet, 166, 36, 142, 30, latin1("Printer Class"));

    lblKWStatus = place<QLabel>(this, 20, 420, 100, 20, latin1("Status:"));
    lstKWStatus = place<QListWidget>(this, 20, 442, 560, 156);
    cmdClearStatus = place<QPushButton>(this, 596, 442, 104, 30, latin1("Clear Status"));
    cmdKWExit = place<QPushButton>(this, 596, 568, 104, 30, latin1("Exit"));

    connect(cmdConfiguration, &QPushButton::clicked, [this] { cmdConfiguration_Click(); });
    connect(cmdKWFirmwareVersion, &QPushButton::clicked, [this] { cmdKWFirmwareVersion_Click(); });
    connect(cmdKWReset, &QPushButton::clicked, [this] { cmdKWReset_Click(); });
    connect(cmdKWDLoad, &QPushButton::clicked, [this] { cmdKWDLoad_Click(); });
    connect(cmdKWSetUSB, &QPushButton::clicked, [this] { cmdKWSetUSB_Click(); });
    connect(CmdKwSetNative, &QPushButton::clicked, [this] { CmdKwSetNative_Click(); });
    connect(CmdKwSetPClass, &QPushButton::clicked, [this] { CmdKwSetPClass_Click(); });
    connect(cmdClearStatus, &QPushButton::clicked, [this] { cmdClearStatus_Click(); });
    connect(cmdKWExit, &QPushButton::clicked, [this] { cmdKWExit_Click(); });
    tmrKWtxt.setInterval(kStartCheckMs);
    connect(&tmrKWtxt, &QTimer::timeout, [this] { tmrKWtxt_Timer(); });

    // Must exist before Form_Load, which can already report lines through DisplayKWLine.
    statusList_ = std::make_unique<StatusListView>(*lstKWStatus);
    Form_Load();
}

frmKW::~frmKW() = default;

PageLine frmKW::pageLine() {
    // The lambda captures this, so a PageLine must not be called after the window is gone.
    return [this](const std::string& line) { DisplayKWLine(line); };
}

void frmKW::Form_Load() {
    // Started before the load work, but as a Qt timer it can only fire once control is back in the
    // event loop.
    tmrKWtxt.start();
    kwpage::formLoad(
        *lblVersionKW,
        [this] {
            const int port = services_.console->SelectedPort();
            DisplayConfigurationList(ConfigListFile);
            if (deviceKey(PortCfg(port)) == kPrinterClassUsbKey)
                optKWUSBPrinterClass->setChecked(true);
            const KwPageSettings settings =
                kwpage::applySettings(kKwPrinterSection, pageLine(), *imgKW, UsbPromptOn);
            if (settings.usbFrameHidden)
                fraKWSetUSB->hide();
        },
        services_.messageBox);
}

void frmKW::DisplayConfigurationList(const std::string& file) {
    lstKWConfiguration->clear();
    bool complete = true;
    // Any line that ReadCommandList reports marks the list incomplete and is shown in the status
    // list.
    CommandList list = ReadCommandList(file, [this, &complete](const std::string& line) {
        complete = false;
        DisplayKWLine(line);
    });
    for (const std::string& description : list.Descriptions)
        lstKWConfiguration->addItem(latin1(description));
    KwConfigCommands = std::move(list.CommandTable);
    // The first row is selected only for a complete, non-empty list. Otherwise currentRow stays
    // -1, and Send then reports a subscript error.
    if (complete && lstKWConfiguration->count() > 0)
        lstKWConfiguration->setCurrentRow(0);
}

void frmKW::DisplayKWLine(const std::string& line) {
    kwpage::addLine(*statusList_, line, services_.messageBox);
}

void frmKW::tmrKWtxt_Timer() {
    // Stopped before the check, so a slow check cannot be entered twice.
    tmrKWtxt.stop();
    if (KwPortStartCheck(*services_.console, services_.commandLine, pageLine()))
        return;
    // Clear Status, Exit and the program USB buttons stay enabled, so the program's USB type can
    // still be changed before a restart.
    for (QPushButton* button :
         {cmdKWFirmwareVersion, cmdKWDLoad, cmdConfiguration, cmdKWSetUSB, cmdKWReset})
        button->setEnabled(false);
}

void frmKW::cmdKWDLoad_Click() { SendKwFirmware(*services_.console, pageLine()); }

void frmKW::cmdConfiguration_Click() {
    // currentRow gives -1 with no selection; SendKwConfigCommand turns that into a shown error.
    SendKwConfigCommand(*services_.console, KwConfigCommands, lstKWConfiguration->currentRow(),
                        pageLine());
}

void frmKW::cmdKWFirmwareVersion_Click() {
    DisplayKwFirmwareVersion(*services_.console, pageLine());
}

void frmKW::cmdKWReset_Click() { ResetKwPrinter(*services_.console, pageLine()); }

void frmKW::cmdClearStatus_Click() { lstKWStatus->clear(); }

void frmKW::cmdKWExit_Click() { close(); }

void frmKW::cmdKWSetUSB_Click() {
    // The page bundle carries UsbPromptOn, which applySettings set at load, to decide between the
    // replug prompt and the wait.
    UsbSwitchPage page{*services_.console, pageLine(), services_.messageBox, UsbPromptOn};
    // Printer Class is used whenever the native radio button is not checked.
    SetPrinterUsbMode(page, optKWNativeUSB->isChecked() ? UsbMode::Native : UsbMode::PrinterClass);
}

void frmKW::CmdKwSetNative_Click() { SetProgramUsbMode(*services_.console, UsbMode::Native); }

void frmKW::CmdKwSetPClass_Click() {
    SetProgramUsbMode(*services_.console, UsbMode::PrinterClass);
}

void frmKW::Form_Unload() {
    // With no endProcess set, closing only closes the window.
    if (services_.endProcess)
        services_.endProcess(0);
}

void frmKW::closeEvent(QCloseEvent* event) {
    // Runs before the event is accepted, so endProcess may end the program before the window
    // finishes closing.
    Form_Unload();
    event->accept();
}
