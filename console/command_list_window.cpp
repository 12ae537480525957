/*
 * Builds the command-list editor window over a CommandListEditor and routes its controls to it.
 * The editor does the file work and reports through ShowStatus. After each successful edit, the
 * window refills lstConfigCmds from editor_.entries(), matching it row for row. filling_ tells
 * selection changes made by that refill apart from the user's.
 */
#include "console/command_list_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "console/console_procedures.h"
#include "console/console_window.h"
#include "console/startup_window.h"
#include "platform/qt/latin1_text.h"
#include "script/engine_pass.h"
#include "widgets/placed_controls.h"

// The status writer reaches lstConfigStatus, which exists only once the controls below are built.
// That is why the first load comes last in the constructor.
frmConfigMaint::frmConfigMaint(const std::string& file, QWidget* parent)
    : QDialog(parent), editor_(file, [this](const std::string& text) { ShowStatus(text); }) {
    setWindowTitle(QStringLiteral("Configuration Commands Maintenance"));
    setFixedSize(640, 440);

    fraConfiguration = frame(this, "Commands", 10, 8, 290, 282);
    lstConfigCmds = place<QListWidget>(fraConfiguration, 10, 24, 270, 248);
    lstConfigCmds->setSelectionMode(QAbstractItemView::SingleSelection);

    fraEdit = frame(this, "Edit", 310, 8, 320, 122);
    lblDescription = label(fraEdit, "Description:", 10, 26, 80, 24);
    txtDescription = place<QLineEdit>(fraEdit, 92, 26, 218, 24);
    lblCommand = label(fraEdit, "Command:", 10, 56, 80, 24);
    txtCommand = place<QLineEdit>(fraEdit, 92, 56, 218, 24);
    lblInput = label(fraEdit, "Input:", 10, 86, 80, 24);
    txtInCount = place<QLineEdit>(fraEdit, 92, 86, 80, 24);

    btnAppend = button(this, "Add at end", 310, 140, 155, 32);
    btnInsert = button(this, "Insert in front of", 475, 140, 155, 32);
    btnReplace = button(this, "Replace current", 310, 180, 155, 32);
    btnDelete = button(this, "Delete current", 475, 180, 155, 32);
    btnClear = button(this, "Clear", 310, 220, 155, 32);
    btnOK = button(this, "Ok", 475, 258, 155, 32);

    fraStatus = frame(this, "Status", 10, 298, 620, 134);
    lstConfigStatus = place<QListWidget>(fraStatus, 10, 24, 600, 100);

    // A click picks an entry (also the one already selected); moving with the keys picks the
    // entry moved to. Selecting the first entry after a load leaves the edit boxes alone.
    connect(lstConfigCmds, &QListWidget::itemClicked, [this] { lstConfigCmds_Click(); });
    connect(lstConfigCmds, &QListWidget::currentRowChanged, [this] {
        if (!filling_)
            lstConfigCmds_Click();
    });
    connect(btnAppend, &QPushButton::clicked, [this] { btnAppend_Click(); });
    connect(btnInsert, &QPushButton::clicked, [this] { btnInsert_Click(); });
    connect(btnReplace, &QPushButton::clicked, [this] { btnReplace_Click(); });
    connect(btnDelete, &QPushButton::clicked, [this] { btnDelete_Click(); });
    connect(btnClear, &QPushButton::clicked, [this] { btnClear_Click(); });
    connect(btnOK, &QPushButton::clicked, [this] { btnOK_Click(); });

    DisplayConfigurationList();
}

void frmConfigMaint::DisplayConfigurationList() {
    editor_.DisplayConfigurationList();
    showEntries();
}

// clear() also moves the current row. With filling_ set, neither that move nor the selection of
// row 0 reaches lstConfigCmds_Click.
void frmConfigMaint::showEntries() {
    filling_ = true;
    lstConfigCmds->clear();
    for (const CommandListEntry& entry : editor_.entries())
        lstConfigCmds->addItem(latin1(entry.description));
    if (lstConfigCmds->count() > 0)
        lstConfigCmds->setCurrentRow(0);
    filling_ = false;
}

// Making the newest line current and then clearing the selection scrolls to it without leaving it
// highlighted.
void frmConfigMaint::ShowStatus(const std::string& text) {
    lstConfigStatus->addItem(latin1(text));
    lstConfigStatus->setCurrentRow(lstConfigStatus->count() - 1);
    lstConfigStatus->scrollToBottom();
    lstConfigStatus->clearSelection();
}

// latin1Bytes reverses the latin1 used to fill the boxes, giving the byte strings the editor
// compares and stores.
CommandListEntry frmConfigMaint::typedEntry() const {
    return {latin1Bytes(txtDescription->text()), latin1Bytes(txtCommand->text()), latin1Bytes(txtInCount->text())};
}

// The row indexes editor_.entries(), which showEntries added in the same order. A row out of range
// changes nothing.
void frmConfigMaint::lstConfigCmds_Click() {
    const int row = lstConfigCmds->currentRow();
    const auto& entries = editor_.entries();
    if (row < 0 || static_cast<size_t>(row) >= entries.size())
        return;
    const CommandListEntry& entry = entries[static_cast<size_t>(row)];
    txtDescription->setText(lstConfigCmds->item(row)->text());
    txtCommand->setText(latin1(entry.command));
    txtInCount->setText(latin1(entry.inCount));
}

// On success the editor has already reloaded its entries, so only the list widget needs refilling;
// the same holds for the buttons below.
void frmConfigMaint::btnAppend_Click() {
    if (editor_.AppendKey(typedEntry()))
        showEntries();
}

void frmConfigMaint::btnInsert_Click() {
    if (editor_.InsertKey(lstConfigCmds->currentRow(), typedEntry()))
        showEntries();
}

void frmConfigMaint::btnReplace_Click() {
    if (editor_.ReplaceKey(lstConfigCmds->currentRow(), typedEntry()))
        showEntries();
}

void frmConfigMaint::btnDelete_Click() {
    if (editor_.DeleteKey(lstConfigCmds->currentRow()))
        showEntries();
}

void frmConfigMaint::btnClear_Click() {
    txtDescription->clear();
    txtCommand->clear();
    // The count is set to 0 rather than left empty, so a following append is not refused for a
    // missing field.
    txtInCount->setText(QStringLiteral("0"));
}

void frmConfigMaint::btnOK_Click() { accept(); }

void ShowCommandListEditor(const std::string& file, QWidget* parent) {
    try {
        frmConfigMaint editor(file, parent);
        // The hold lives until exec() returns, so the engine stays held exactly while the window
        // is open.
        const EngineHold hold;
        editor.exec();
    } catch (...) {
        // Nothing to report: the caller reloads its list from the file whatever happened here.
    }
}

void InstallCommandListEditor() {
    // The lambda reads ConfigListFile when it is called, not when it is installed, so it opens
    // whichever list the console shows at that moment.
    consoleProcedures().ShowCommandListEditor = [] {
        ShowCommandListEditor(ConfigListFile, MainForm);
    };
}
