#pragma once
#include <functional>
#include <string>

#include <QDialog>
#include <QMessageBox>

class DirectoryList;
class DriveList;
class FileList;
class QLabel;
class QLineEdit;
class QPushButton;

// The save-file dialog of the configuration read-out: the user types a file name or picks a
// folder and a "*.txt" file from the lists, and Exit accepts it. The accepted name, completed
// against the program folder, goes into the save-file name the dialog was given; an existing
// file is replaced only when the user says so, and is deleted then, so the read-out starts a
// fresh file. A name that names a folder is refused with a console line.
class frmFileName : public QDialog {
public:
    // `ConfigSaveFile`: the read-out's save-file name, which the dialog sets when Exit completes
    // a name (also when the user then declines to replace the file and the dialog stays open).
    // Closing the dialog by its close box leaves it as it is.
    explicit frmFileName(std::string& ConfigSaveFile, QWidget* parent = nullptr);

    // Event handlers, as the controls call them.
    void drvSelect_Change();
    void DirSelect_Change();
    void filSelect_Click();
    void btnExit_Click();

    // Asks "Replace existing file?" with Yes, No and Cancel; a message box unless replaced.
    std::function<QMessageBox::StandardButton(const QString& question)> askReplace;

    // Controls.
    QLabel* lblFileName;
    QLineEdit* txtFileName;
    DriveList* drvSelect;
    DirectoryList* DirSelect;
    FileList* filSelect;
    QPushButton* btnExit;

private:
    void Form_Load();

    std::string& ConfigSaveFile_;
};

// Shows the save-file dialog modally at the top left of `placeAt` (when given) and returns when
// it closes: true when Exit accepted a name, false when the dialog was closed by its close box.
// `ConfigSaveFile` holds the chosen name afterwards as frmFileName leaves it. The engine is held
// while the dialog is open.
bool AskConfigSaveFile(std::string& ConfigSaveFile, QWidget* placeAt = nullptr);
