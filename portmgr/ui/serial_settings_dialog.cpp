/*
 * Builds a fixed-size dialog with two drop-down lists whose entries cannot be edited, preselects
 * 115200 and DTR, then lets Form_Load replace each with DlgBaud or DlgFlow when that list holds
 * the value. Ok copies both current texts into DlgBaud and DlgFlow, sets DlgOk and accepts. Cancel
 * clears DlgOk and rejects.
 */
#include "portmgr/ui/serial_settings_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "console_line/console_line_writer.h"
#include "platform/qt/latin1_text.h"
#include "platform/runtime_error.h"
#include "portmgr/dialog_values.h"


namespace {

// Shows `value` when the box has it; anything else leaves the box as it is.
void showValue(QComboBox& box, const std::string& value) {
    // An empty value skips the lookup, so the preset default stays shown.
    if (value.empty())
        return;
    // The match is exact and case-sensitive: "dtr" finds nothing (index -1), so DTR stays
    // selected.
    const int index = box.findText(latin1(value), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box.setCurrentIndex(index);
}

} // namespace

frmRs232::frmRs232(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Setup"));
    setFixedSize(260, 130);

    lblBaudRAte = new QLabel(QStringLiteral("Baud Rate:"), this);
    lblBaudRAte->setGeometry(16, 18, 90, 24);
    cboBaud = new QComboBox(this);
    cboBaud->setGeometry(110, 18, 130, 26);
    cboBaud->addItems({QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                       QStringLiteral("57600"), QStringLiteral("115200")});
    cboBaud->setCurrentText(QStringLiteral("115200"));

    lblHandshake = new QLabel(QStringLiteral("Flow Control:"), this);
    lblHandshake->setGeometry(16, 52, 90, 24);
    cboFlow = new QComboBox(this);
    cboFlow->setGeometry(110, 52, 130, 26);
    cboFlow->addItems({QStringLiteral("DTR"), QStringLiteral("XON")});
    cboFlow->setCurrentText(QStringLiteral("DTR"));

    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setGeometry(40, 92, 90, 28);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setGeometry(140, 92, 90, 28);

    connect(btnOk, &QPushButton::clicked, [this] { btnOk_Click(); });
    connect(btnCancel, &QPushButton::clicked, [this] { btnCancel_Click(); });

    // Runs after the defaults are set, so a stored value that the list holds replaces them.
    Form_Load();
}

void frmRs232::Form_Load() {
    showValue(*cboBaud, DlgBaud);
    showValue(*cboFlow, DlgFlow);
}

void frmRs232::btnOk_Click() {
    try {
        DlgBaud = latin1Bytes(cboBaud->currentText());
        DlgFlow = latin1Bytes(cboFlow->currentText());
        // DlgOk is set only after both values are stored.
        DlgOk = true;
        accept();
    } catch (...) {
        // A trapped failure is written to the console line and the dialog is not accepted.
        DisplayLine(platform::trappedErrorText("Ok Error: "));
    }
}

void frmRs232::btnCancel_Click() {
    DlgOk = false;
    reject();
}
