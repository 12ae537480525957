/*
 * Builds the TCP setting dialog: an address box, a format hint, a status list and Ok and Cancel.
 * Form_Load empties the box and clears DlgOk. Ok splits the text with readTcpAddressEntry and
 * checks the port with tcpPortNumber; a missing address or a refused port adds a line to the
 * status list and leaves the dialog open. Otherwise it stores DlgIpAddr and DlgIpPort, sets DlgOk
 * and accepts. Trapped failures also go to the status list.
 */
#include "portmgr/ui/tcp_address_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/qt/latin1_text.h"
#include "platform/runtime_error.h"
#include "portmgr/dialog_values.h"
#include "portmgr/tcp_address_entry.h"
#include "ports/tcp_link_name.h"


frmETHSetup::frmETHSetup(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Setup"));
    setFixedSize(340, 220);

    lblIPAddress = new QLabel(QStringLiteral("IP Address:"), this);
    lblIPAddress->setGeometry(16, 18, 80, 24);
    txtIPAddress = new QLineEdit(this);
    txtIPAddress->setGeometry(100, 18, 220, 26);
    lblSample = new QLabel(QStringLiteral("(Format: W.X.Y.Z)"), this);
    lblSample->setGeometry(100, 46, 220, 20);

    lblStatsu = new QLabel(QStringLiteral("Status:"), this);
    lblStatsu->setGeometry(16, 74, 80, 20);
    lstSetupStatus = new QListWidget(this);
    lstSetupStatus->setGeometry(16, 96, 304, 70);

    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setGeometry(70, 178, 90, 28);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setGeometry(180, 178, 90, 28);

    connect(btnOk, &QPushButton::clicked, [this] { btnOk_Click(); });
    connect(btnCancel, &QPushButton::clicked, [this] { btnCancel_Click(); });

    Form_Load();
}

void frmETHSetup::Form_Load() {
    try {
        txtIPAddress->clear();
        // Cleared here because closing through the close box calls the base reject, not
        // btnCancel_Click, and must still leave DlgOk false.
        DlgOk = false;
    } catch (...) {
        ShowEthStatus(platform::trappedErrorText("Load Error: "));
    }
}

void frmETHSetup::btnOk_Click() {
    try {
        const auto entry = readTcpAddressEntry(latin1Bytes(txtIPAddress->text()));
        if (!entry) {
            ShowEthStatus("Missing IP Address");
            return;
        }
        // A port such as "70000" or "abc" is refused here; the status line names it and the range
        // 1 to 65535.
        if (!tcpPortNumber(entry->port)) {
            ShowEthStatus(tcpPortRefusal(entry->port));
            return;
        }
        // The Dlg values change only once both checks have passed, so a refused entry leaves them
        // as they were.
        DlgIpAddr = entry->address;
        DlgIpPort = entry->port;
        DlgOk = true;
        accept();
    } catch (...) {
        ShowEthStatus(platform::trappedErrorText("Ok Error: "));
    }
}

void frmETHSetup::btnCancel_Click() {
    DlgOk = false;
    reject();
}

void frmETHSetup::ShowEthStatus(const std::string& text) {
    try {
        lstSetupStatus->addItem(latin1(text));
        // Making the new line current scrolls it into view; the selection is then cleared so that
        // no line stays highlighted.
        lstSetupStatus->setCurrentRow(lstSetupStatus->count() - 1);
        lstSetupStatus->scrollToItem(lstSetupStatus->currentItem());
        lstSetupStatus->clearSelection();
    } catch (...) {
        // A status line that cannot be shown is left out.
    }
}
