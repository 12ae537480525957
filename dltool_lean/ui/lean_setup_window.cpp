/*
 * Adds the USB check box to the setup window and ties it to the shared ConnectionMode. The
 * constructor places the box, connects its toggled signal to chkUSB_Click, and registers the
 * window in LeanSetupForm; the destructor unregisters it. The overrides call the base behaviour
 * first and then keep the main window's port caption on "USB" while the box is ticked.
 */
#include "dltool_lean/ui/lean_setup_window.h"

#include <initializer_list>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/trapped_error.h"
#include "dltool/ui/main_window.h"

frmSetupLean::frmSetupLean(frmMain& main) : frmSetup(main), main_(main) {
    chkUSB = new QCheckBox(QStringLiteral("USB"));
    chkUSB->setObjectName(QStringLiteral("chkUSB"));
    // The box goes on a new row of the printer frame's grid; without a grid layout it is not
    // placed.
    if (auto* layout = qobject_cast<QGridLayout*>(fraPrSetup->layout()))
        layout->addWidget(chkUSB, layout->rowCount(), 0);
    // A change of value runs the click handler, whether the user or the program made it.
    connect(chkUSB, &QCheckBox::toggled, [this] { chkUSB_Click(); });
    LeanSetupForm = this;
}

frmSetupLean::~frmSetupLean() {
    // The global is cleared only if it still points at this window.
    if (LeanSetupForm == this)
        LeanSetupForm = nullptr;
}

void frmSetupLean::Form_Activate() {
    if (!chkUSB->isChecked())
        frmSetup::Form_Activate();
}

void frmSetupLean::ConfigurePorts() {
    frmSetup::ConfigurePorts();
    // After the base configuration, the box follows the mode, and a change of value runs
    // chkUSB_Click.
    SetChkUSB(ConnectionMode == "USB" ? 1 : 0);
}

void frmSetupLean::CommonBtnOn(bool bPassIndex, int Index) {
    frmSetup::CommonBtnOn(bPassIndex, Index);
    showUsbPort();
}

void frmSetupLean::CommonBtnOff() {
    frmSetup::CommonBtnOff();
    showUsbPort();
}

// setChecked emits toggled only when the value changes, so setting the same value again runs no
// click handler.
void frmSetupLean::SetChkUSB(int value) { chkUSB->setChecked(value != 0); }

void frmSetupLean::chkUSB_Click() {
    try {
        const bool usb = chkUSB->isChecked();
        ConnectionMode = usb ? "USB" : "DIRECT";
        // The same list of controls is disabled for USB and enabled again for DIRECT.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 chkOposSettings, chkOPOS, fraCommSetup, cboomBaudList, cboomRS232, cboomRS232Handshake, txtSettings,
                 main_.optDownLoad, main_.optFlash, main_.optBoot, lblBaud, lblPort, lblHands, lblSettings})
            control->setEnabled(!usb);
        main_.SetPortCaption(usb ? "USB" : "Off");
    } catch (...) {
        Display(trappedErrorLine("", ": "));
        Display("Internal error setting USB");
    }
}

void frmSetupLean::showUsbPort() {
    if (chkUSB->isChecked())
        main_.SetPortCaption("USB");
}
