#pragma once
#include <string>

#include <QDialog>

#include "console/command_list_editor.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The command-list editor: the descriptions of a command-list file on the left, the description,
// command and input count of one entry in the edit boxes, and buttons that append, insert,
// replace and delete entries. Every edit is written to the file at once and the list is loaded
// again from it; messages go to the status list at the bottom.
class frmConfigMaint : public QDialog {
public:
    // Loads `file` (the command-list file, stored form) and selects its first entry.
    explicit frmConfigMaint(const std::string& file, QWidget* parent = nullptr);

    // Loads the entries of the file into lstConfigCmds and selects the first one.
    void DisplayConfigurationList();
    // Adds a line to lstConfigStatus and brings it into view, with nothing selected.
    void ShowStatus(const std::string& text);

    // Event handlers, as the controls call them.
    void lstConfigCmds_Click();
    void btnAppend_Click();
    void btnInsert_Click();
    void btnReplace_Click();
    void btnDelete_Click();
    void btnClear_Click();
    void btnOK_Click();

    // The loaded entries, in the order of lstConfigCmds.
    const CommandListEditor& editor() const { return editor_; }

    // Controls.
    QGroupBox* fraConfiguration;
    QListWidget* lstConfigCmds;
    QGroupBox* fraEdit;
    QLabel* lblDescription;
    QLineEdit* txtDescription;
    QLabel* lblCommand;
    QLineEdit* txtCommand;
    QLabel* lblInput;
    QLineEdit* txtInCount;
    QPushButton* btnAppend;
    QPushButton* btnInsert;
    QPushButton* btnReplace;
    QPushButton* btnDelete;
    QPushButton* btnClear;
    QPushButton* btnOK;
    QGroupBox* fraStatus;
    QListWidget* lstConfigStatus;

private:
    CommandListEntry typedEntry() const;
    void showEntries();

    CommandListEditor editor_;
    bool filling_ = false;
};

// Opens the command-list editor on `file` as a modal window and returns when it closes. The
// engine is held meanwhile, so no port work runs while the list is edited. Failures are ignored:
// the caller reloads its own list from the file in any case.
void ShowCommandListEditor(const std::string& file, QWidget* parent = nullptr);

// Makes the editor the console's ShowCommandListEditor procedure: it opens on ConfigListFile, the
// command list the console shows, over the console window.
void InstallCommandListEditor();
