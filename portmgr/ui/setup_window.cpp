/*
 * Builds the port setup window and forwards each user action to editor_, a PortSetupEditor; after
 * every action showEditor redraws the defined-device list, its selection and the status lines from
 * the editor. The window is handed to the editor when it is built, and its ShowSerialDialog and
 * ShowTcpDialog overrides of SetupDialogs run the serial and TCP setting dialogs modally. Closing
 * goes through WriteBack in every case, and the window closes only when WriteBack answers true.
 */
#include "portmgr/ui/setup_window.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "platform/qt/latin1_text.h"
#include "portmgr/ui/serial_settings_dialog.h"
#include "portmgr/ui/tcp_address_dialog.h"
#include "widgets/placed_controls.h"


frmSetup::frmSetup(QWidget* parent) : QDialog(parent), editor_(*this) {
    setWindowTitle(QStringLiteral("Setup"));
    setFixedSize(620, 440);

    lblComSetup = label(this, "Communications Setup", 16, 10, 400, 30);
    QFont titleFont = lblComSetup->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    lblComSetup->setFont(titleFont);

    lblSelectDev = label(this, "Select From:", 16, 48, 140, 20);
    lstComDevice = place<QListWidget>(this, 16, 70, 140, 300);
    for (const std::string& item : setupDeviceItems())
        lstComDevice->addItem(latin1(item));

    lblDevice = label(this, "Defined Device(s):", 170, 48, 200, 20);
    lstPortStatus = place<QListWidget>(this, 170, 70, 320, 140);
    lstPortStatus->setSelectionMode(QAbstractItemView::SingleSelection);
    lblEdit = label(this, "Double Click to Edit", 170, 212, 200, 20);

    btnOn = button(this, "On", 504, 70, 100, 30);
    btnOff = button(this, "Off", 504, 106, 100, 30);
    btnRemoveConfiguration = button(this, "Remove", 504, 142, 100, 30);

    lblStatus = label(this, "Status:", 170, 238, 200, 20);
    lstSetupStatus = place<QListWidget>(this, 170, 260, 320, 110);
    btnClearStatus = button(this, "Clear", 504, 260, 100, 30);

    btnRemember = button(this, "Remember Configuration", 170, 392, 200, 32);
    btnExit = button(this, "OK", 504, 392, 100, 32);
    btnExit->setDefault(true);

    connect(lstComDevice, &QListWidget::itemDoubleClicked, [this] { lstComDevice_DblClick(); });
    connect(lstPortStatus, &QListWidget::itemDoubleClicked, [this] { lstPortStatus_DblClick(); });
    // A new selection goes to the editor; when Pick answers false, the list is redrawn from the
    // editor so that it shows the editor's selection.
    connect(lstPortStatus, &QListWidget::currentRowChanged, [this](int row) {
        if (!editor_.Pick(row))
            showEditor();
    });
    connect(btnOn, &QPushButton::clicked, [this] { btnOn_Click(); });
    connect(btnOff, &QPushButton::clicked, [this] { btnOff_Click(); });
    connect(btnRemoveConfiguration, &QPushButton::clicked, [this] { btnRemoveConfiguration_Click(); });
    connect(btnRemember, &QPushButton::clicked, [this] { btnRemember_Click(); });
    connect(btnExit, &QPushButton::clicked, [this] { btnExit_Click(); });
    connect(btnClearStatus, &QPushButton::clicked, [this] { btnClearStatus_Click(); });

    Form_Load();
}

void frmSetup::Form_Load() {
    editor_.Load();
    showEditor();
}

void frmSetup::showEditor() {
    {
        // Blocks currentRowChanged while the list is cleared, refilled and reselected; otherwise
        // each of these steps would call editor_.Pick and then showEditor again, from inside
        // showEditor.
        const QSignalBlocker blocker(lstPortStatus);
        lstPortStatus->clear();
        for (const std::string& entry : editor_.entries())
            lstPortStatus->addItem(latin1(entry));
        lstPortStatus->setCurrentRow(editor_.selected());
    }
    const auto& lines = editor_.statusLines();
    lstSetupStatus->clear();
    for (const std::string& line : lines)
        lstSetupStatus->addItem(latin1(line));
    if (!lines.empty()) {
        // The newest status line becomes current and is scrolled into view.
        lstSetupStatus->setCurrentRow(static_cast<int>(lines.size()) - 1);
        lstSetupStatus->scrollToBottom();
    }
}

void frmSetup::ShowSerialDialog() {
    // exec blocks until the dialog closes; its result is not used here, since the dialog hands its
    // choice back through its Dlg values.
    frmRs232 dialog(this);
    dialog.exec();
}

void frmSetup::ShowTcpDialog() {
    frmETHSetup dialog(this);
    dialog.exec();
}

void frmSetup::lstComDevice_DblClick() {
    // With no current item nothing is added, but the lists are still redrawn.
    if (const QListWidgetItem* item = lstComDevice->currentItem())
        editor_.AddDeviceItem(latin1Bytes(item->text()));
    showEditor();
}

void frmSetup::lstPortStatus_DblClick() {
    editor_.EditSelected();
    showEditor();
}

void frmSetup::btnOn_Click() {
    editor_.SwitchOn();
    showEditor();
}

void frmSetup::btnOff_Click() {
    editor_.SwitchOff();
    showEditor();
}

void frmSetup::btnRemoveConfiguration_Click() {
    editor_.RemoveConfiguration();
    showEditor();
}

void frmSetup::btnRemember_Click() {
    editor_.Remember();
    showEditor();
}

void frmSetup::btnExit_Click() {
    // Redraws before closing, so that when WriteBack answers false the window stays open with the
    // editor's current status lines showing.
    const bool written = editor_.WriteBack();
    showEditor();
    if (written)
        accept();
}

void frmSetup::btnClearStatus_Click() {
    editor_.ClearStatus();
    showEditor();
}

// The close box and Escape take the same path as OK, so the window also stays open when WriteBack
// fails.
void frmSetup::reject() { btnExit_Click(); }
