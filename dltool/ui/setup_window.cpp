/*
 * Builds the setup window's printer and RS232 controls and keeps the shared settings globals in
 * step with them. Check box and text changes write ConnectionMode, UseOwnPortSettings, CompanyName
 * and PrinterModel as they happen. ConfigurePorts goes the other way at start-up: it fills the
 * controls from those globals, then configures the devices. The On and Off buttons go through
 * CommonBtnOn and CommonBtnOff, which write the main window's port caption: "Off" first, then the
 * chosen settings when the connection mode allows. Each activation reruns chkOPOS_Click, so
 * ConnectionMode and the serial controls follow the OPOS box again.
 */
#include "dltool/ui/setup_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dltool/command_handlers.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/filter_component.h"
#include "dltool/opos.h"
#include "dltool/registry_settings.h"
#include "dltool/tool_procedures.h"
#include "dltool/trapped_error.h"
#include "dltool/ui/main_window.h"
#include "dltool/ui/named_controls.h"
#include "platform/qt/latin1_text.h"
#include "platform/runtime_error.h"
#include "portmgr/port_table.h"

namespace {

// The run-time error number thrown when CommonBtnOn is given an Index outside the baud list.
constexpr int kInvalidPropertyValue = 380;

// Entries keep their listed order, so an entry's place is the index that setCurrentIndex callers
// pass.
QComboBox* list(const char* name, std::initializer_list<const char*> entries) {
    auto* box = named<QComboBox>(name);
    for (const char* entry : entries)
        box->addItem(QString::fromLatin1(entry));
    return box;
}

// Shows a trapped error's number and description, then `ownText`.
void showTrapped(const std::string& ownText) {
    Display(trappedErrorLine("", ": "));
    Display(ownText);
}

} // namespace

// Qt::Window makes it a top-level window, while the main window as parent still owns and destroys
// it. SetupForm is registered only after every control exists.
frmSetup::frmSetup(frmMain& main) : QWidget(&main, Qt::Window), main_(main) {
    setWindowTitle(QStringLiteral("Setup"));
    buildControls();
    SetupForm = this;
}

// SetupForm is cleared only if it still points here, so a registration made by another window is
// not erased.
frmSetup::~frmSetup() {
    if (SetupForm == this)
        SetupForm = nullptr;
}

void frmSetup::buildControls() {
    fraPrSetup = named<QGroupBox>("fraPrSetup", QStringLiteral("Printer Setup"));
    lblCName = label("lblCName", "Company Name:");
    txtCName = named<QLineEdit>("txtCName", QStringLiteral("VRN"));
    lblPrinterModel = label("lblPrinterModel", "Printer Model:");
    txtPrinterModel = named<QLineEdit>("txtPrinterModel", QStringLiteral("M420"));
    chkOPOS = named<QCheckBox>("chkOPOS", QStringLiteral("OPOS"));
    chkOposSettings = named<QCheckBox>("chkOposSettings", QStringLiteral("Use OPOS Port Settings"));
    auto* printerLayout = new QGridLayout(fraPrSetup);
    printerLayout->addWidget(lblCName, 0, 0);
    printerLayout->addWidget(txtCName, 0, 1);
    printerLayout->addWidget(lblPrinterModel, 1, 0);
    printerLayout->addWidget(txtPrinterModel, 1, 1);
    printerLayout->addWidget(chkOPOS, 2, 0);
    printerLayout->addWidget(chkOposSettings, 2, 1);

    fraCommSetup = named<QGroupBox>("fraCommSetup", QStringLiteral("RS232 Communications"));
    lblPort = label("lblPort", "Port");
    cboomRS232 = list("cboomRS232", {"Com1", "Com2", "Com3", "Com4", "Com5", "Com6", "Com7", "Com8"});
    lblBaud = label("lblBaud", "Baud");
    // The entry's place is the baud list code of GetBaudCode: 115200 is 0, 9600 is 4.
    cboomBaudList = list("cboomBaud", {"115200", "57600", "38400", "19200", "9600"});
    lblHands = label("lblHands", "Handshake");
    cboomRS232Handshake = list("cboomRS232Handshake", {"DTR", "Xon/Xoff"});
    lblSettings = label("lblSettings", "Settings");
    txtSettings = named<QLineEdit>("txtSettings", QStringLiteral("115200,N,8,1"));
    auto* commLayout = new QGridLayout(fraCommSetup);
    commLayout->addWidget(lblPort, 0, 0);
    commLayout->addWidget(cboomRS232, 0, 1);
    commLayout->addWidget(lblBaud, 1, 0);
    commLayout->addWidget(cboomBaudList, 1, 1);
    commLayout->addWidget(lblHands, 2, 0);
    commLayout->addWidget(cboomRS232Handshake, 2, 1);
    commLayout->addWidget(lblSettings, 3, 0);
    commLayout->addWidget(txtSettings, 3, 1);

    btnOn = named<QPushButton>("btnOn", QStringLiteral("On"));
    btnOff = named<QPushButton>("btnOff", QStringLiteral("Off"));
    btnExit = named<QPushButton>("btnExit", QStringLiteral("Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOn);
    buttons->addWidget(btnOff);
    buttons->addStretch();
    buttons->addWidget(btnExit);

    auto* all = new QVBoxLayout(this);
    all->addWidget(fraPrSetup);
    all->addWidget(fraCommSetup);
    all->addLayout(buttons);

    // A change of value runs a box's click handler, whether the user or the program made it.
    connect(chkOPOS, &QCheckBox::toggled, [this] { chkOPOS_Click(); });
    connect(chkOposSettings, &QCheckBox::toggled, [this] { chkOposSettings_Click(); });
    connect(txtCName, &QLineEdit::textChanged, [this] { txtCName_Change(); });
    connect(txtPrinterModel, &QLineEdit::textChanged, [this] { txtPrinterModel_Change(); });
    connect(btnOn, &QPushButton::clicked, [this] { btnOn_Click(); });
    connect(btnOff, &QPushButton::clicked, [this] { btnOff_Click(); });
    connect(btnExit, &QPushButton::clicked, [this] { btnExit_Click(); });
}

// On WindowActivate, Form_Activate runs before the base handling, and the base result is returned
// unchanged.
bool frmSetup::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(event);
}

// loaded_ is set before the fill, so a failed fill still counts as loaded and the Setup button
// will not call Form_Load again. BaudRate "9600" gives "9600,n,8,1".
void frmSetup::Form_Load() {
    loaded_ = true;
    try {
        txtSettings->setText(latin1(BaudRate + ",n,8,1"));
    } catch (...) {
        Display("Invalid Port Error");
    }
}

void frmSetup::Form_Activate() { chkOPOS_Click(); }

void frmSetup::Form_Unload() {
    try {
        CommonBtnOff();
    } catch (...) {
        Display("Internal error enabling rcv interrupts");
    }
}

// DetectFilterDriver runs first because it can force DIRECT and uncheck chkOPOS, which reruns
// chkOPOS_Click. Setting chkOposSettings fires its handler only when the check actually changes,
// and unchecking it also sets ConnectionMode to DIRECT.
void frmSetup::ConfigurePorts() {
    try {
        DetectFilterDriver();
        main_.SetPortCaption("Off");
        cboomBaudList->setCurrentIndex(GetBaudCode(1, BaudRate));
        // While the controls are filled the port line counts as "COM1", so the list shows Com1.
        cboomRS232->setCurrentIndex(0);
        // Any flow control starting with 'D', such as "DTR", picks entry 0. Everything else picks
        // Xon/Xoff.
        cboomRS232Handshake->setCurrentIndex(FlowControl.starts_with('D') ? 0 : 1);
        txtCName->setText(latin1(CompanyName));
        txtPrinterModel->setText(latin1(PrinterModel));
        chkOposSettings->setChecked(!UseOwnPortSettings);
        // The port line is refreshed once the controls are filled. The devices are configured
        // last, and a false result shows the PortErrText that ConfigureDevices set.
        main_.UpdatePortDisp();
        if (!toolProcedures().ConfigureDevices())
            Display(PortErrText);
    } catch (...) {
        showTrapped("Error Configuring RS232 port.");
    }
}

// FilterDriverFound is reset first, so it is true only once the running component was obtained.
// Without the registry key, the mode becomes DIRECT and both OPOS boxes are unchecked or hidden.
// With the key, the component is fetched only if ConnectionMode is already OPOS. A failed registry
// read returns with nothing else changed.
void frmSetup::DetectFilterDriver() {
    FilterDriverFound = false;
    bool installed = false;
    try {
        installed = RegKeyExists(kMachineSettingsRoot, kFilterDriverKey);
    } catch (...) {
        Display("Error reading company name from registry");
        return;
    }
    if (!installed) {
        ConnectionMode = "DIRECT";
        chkOPOS->setChecked(false);
        chkOPOS->hide();
        chkOposSettings->hide();
        return;
    }
    if (ConnectionMode != "OPOS")
        return;
    try {
        FilterComponent = GetRunningFilterComponent();
        FilterDriverFound = true;
    } catch (...) {
        Display("Error attempting to access the Filter Parser.");
        Display("Is it installed and active?");
    }
}

// Switches off first, then records the chosen Com entry as PortSetting before CommonBtnOn builds
// the caption.
void frmSetup::btnOn_Click() {
    CommonBtnOff();
    PortSetting = latin1Bytes(cboomRS232->currentText());
    CommonBtnOn(false, 0);
}

// The caption is set to "Off" first, so it stays "Off" when the mode allows no connection or
// anything throws. A success gives a caption such as "Com1, 115200, DTR, DIRECT". Index must lie
// from 0 to one less than the baud list's count.
void frmSetup::CommonBtnOn(bool bPassIndex, int Index) {
    try {
        main_.SetPortCaption("Off");
        if (bPassIndex) {
            if (Index < 0 || Index >= cboomBaudList->count())
                throw platform::RuntimeError(kInvalidPropertyValue, "Invalid property value");
            cboomBaudList->setCurrentIndex(Index);
        }
        // OPOS goes on only once it can be opened; the OPOS procedures never report it closed.
        const bool on = ConnectionMode == "DIRECT" ||
                        (ConnectionMode == "OPOS" && OPOSAvailable() && TestOPOSClosed());
        if (on)
            main_.SetPortCaption(latin1Bytes(cboomRS232->currentText()) + ", " + cboomBaud() + ", " +
                                 latin1Bytes(cboomRS232Handshake->currentText()) + ", " + ConnectionMode);
    } catch (...) {
        showTrapped("Port already active. Unable to Open port for Comm");
    }
}

void frmSetup::btnOff_Click() { CommonBtnOff(); }

// Shared by the Off button, ComOff, Form_Unload and btnOn_Click: the caption goes to "Off" before
// PortOn is cleared.
void frmSetup::CommonBtnOff() {
    try {
        main_.SetPortCaption("Off");
        PortOn = false;
    } catch (...) {
        showTrapped("Error Closing RS232 Port");
    }
}

void frmSetup::ComOff() { CommonBtnOff(); }

void frmSetup::btnExit_Click() { hide(); }

std::string frmSetup::cboomBaud() const { return latin1Bytes(cboomBaudList->currentText()); }

// Any nonzero value checks the box. A real change fires chkOPOS_Click through toggled.
void frmSetup::SetChkOPOS(int value) { chkOPOS->setChecked(value != 0); }

// The frame is switched along with the boxes inside it, and the Port, Baud and Handshake labels
// follow the frame's state as its children.
void frmSetup::setSerialControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{fraCommSetup, cboomBaudList, cboomRS232,
                                                             cboomRS232Handshake, txtSettings})
        control->setEnabled(enabled);
}

// When checked, OPOS mode enables the settings box, but disables the serial controls only if that
// box is also checked; otherwise they keep their state. When unchecked, the mode is DIRECT, the
// settings box is disabled and the serial controls are enabled.
void frmSetup::chkOPOS_Click() {
    try {
        if (chkOPOS->isChecked()) {
            ConnectionMode = "OPOS";
            chkOposSettings->setEnabled(true);
            if (chkOposSettings->isChecked())
                setSerialControlsEnabled(false);
        } else {
            ConnectionMode = "DIRECT";
            chkOposSettings->setEnabled(false);
            setSerialControlsEnabled(true);
        }
    } catch (...) {
        showTrapped("Internal error setting OPOS Check Box");
    }
}

// When checked, UseOwnPortSettings is cleared, and the OPOS mode is set and the serial controls
// disabled only if chkOPOS is checked. When unchecked, the mode becomes DIRECT even while chkOPOS
// stays checked.
void frmSetup::chkOposSettings_Click() {
    try {
        if (chkOposSettings->isChecked()) {
            UseOwnPortSettings = false;
            if (chkOPOS->isChecked()) {
                ConnectionMode = "OPOS";
                setSerialControlsEnabled(false);
            }
        } else {
            UseOwnPortSettings = true;
            ConnectionMode = "DIRECT";
            setSerialControlsEnabled(true);
        }
    } catch (...) {
        showTrapped("Internal Error changing OPOS Settings Check Box");
    }
}

// Every edit writes CompanyName at once. Both name handlers use the same error text.
void frmSetup::txtCName_Change() {
    try {
        CompanyName = latin1Bytes(txtCName->text());
    } catch (...) {
        Display("Internal error updating printer ID");
    }
}

void frmSetup::txtPrinterModel_Change() {
    try {
        PrinterModel = latin1Bytes(txtPrinterModel->text());
    } catch (...) {
        Display("Internal error updating printer ID");
    }
}
