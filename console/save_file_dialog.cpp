/*
 * Builds and runs the read-out's save-file dialog. The constructor places the controls at fixed
 * pixel positions, fills the lists from the program folder, and then wires each control to its
 * handler. A drive change moves the folder list. A folder change moves the file list and puts the
 * folder in the name box. A file click puts the folder and the file name in the box. Exit
 * completes the typed name, refuses invalid names and folders with a console line, writes the name
 * into the caller's string, and deletes an existing file only after a Yes before it accepts.
 * AskConfigSaveFile runs the dialog modally while the engine is held.
 */
#include "console/save_file_dialog.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "console/file_lists.h"
#include "console/path_text.h"
#include "console_line/console_line_writer.h"
#include "platform/paths.h"
#include "platform/runtime_error.h"
#include "script/engine_pass.h"
#include "script/file_procedures.h"
#include "script/trapped_line.h"

namespace {

const QString kPattern = QStringLiteral("*.txt");
const char* const kDefaultExtension = ".txt";

// Whether the name's last part (after its last separator) has an extension point. A point in a
// folder name above it does not count, so a folder chosen in the lists still gets ".txt".
bool hasExtension(const std::string& name) {
    // For "C:\a.b\log" the search starts after the last backslash and finds no point, so ".txt" is
    // appended. A name ending in a separator also counts as having none.
    const size_t separator = name.find_last_of("\\/");
    return name.find('.', separator == std::string::npos ? 0 : separator + 1) != std::string::npos;
}

bool isFolder(const std::string& hostPath) {
    std::error_code error;
    return std::filesystem::is_directory(hostPath, error);
}

bool fileExists(const std::string& hostPath) {
    std::error_code error;
    return std::filesystem::exists(hostPath, error);
}

void deleteFile(const std::string& hostPath) {
    std::error_code error;
    if (std::filesystem::remove(hostPath, error))
        return;
    // The error code holds the errno value. A remove that finds no file returns false with no
    // error, and so ends in the access error.
    const bool denied = error.value() == EACCES || error.value() == EPERM || error.value() == EROFS;
    throw platform::RuntimeError(denied ? platform::kPermissionDenied
                                        : platform::kPathFileAccessError);
}

} // namespace

frmFileName::frmFileName(std::string& ConfigSaveFile, QWidget* parent)
    : QDialog(parent), ConfigSaveFile_(ConfigSaveFile) {
    setWindowTitle(QStringLiteral("File Selection"));
    setFixedSize(430, 300);

    lblFileName = new QLabel(QStringLiteral("FileName Selection/Entry:"), this);
    lblFileName->setGeometry(12, 10, 200, 22);
    txtFileName = new QLineEdit(this);
    txtFileName->setGeometry(12, 34, 406, 24);
    drvSelect = new DriveList(this);
    drvSelect->setGeometry(12, 68, 200, 24);
    DirSelect = new DirectoryList(this);
    DirSelect->setGeometry(12, 98, 200, 190);
    filSelect = new FileList(this);
    filSelect->setGeometry(220, 68, 198, 180);
    filSelect->setPattern(kPattern);
    btnExit = new QPushButton(QStringLiteral("Exit"), this);
    btnExit->setGeometry(318, 256, 100, 32);

    askReplace = [this](const QString& question) {
        return QMessageBox::question(this, QApplication::applicationName(), question,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    };

    // This runs before the handlers are connected, so filling the lists at start neither calls
    // them nor writes to the name box.
    Form_Load();

    connect(drvSelect, &QComboBox::activated, [this] { drvSelect_Change(); });
    DirSelect->onChange = [this] { DirSelect_Change(); };
    connect(filSelect, &QListWidget::itemClicked, [this] { filSelect_Click(); });
    connect(btnExit, &QPushButton::clicked, [this] { btnExit_Click(); });
}

void frmFileName::Form_Load() {
    const QString folder = pathText(platform::Paths::programFolder());
    drvSelect->reload(folder);
    DirSelect->setPath(folder);
    filSelect->setPath(DirSelect->path());
}

void frmFileName::drvSelect_Change() { DirSelect->setPath(drvSelect->drive()); }

void frmFileName::DirSelect_Change() {
    filSelect->setPath(DirSelect->path());
    txtFileName->setText(DirSelect->path());
}

void frmFileName::filSelect_Click() {
    const QString name = filSelect->fileName();
    if (name.isEmpty())
        return;
    QString folder = filSelect->path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    txtFileName->setText(folder + name);
}

void frmFileName::btnExit_Click() {
    try {
        std::string name = pathBytes(txtFileName->text());
        if (!hasExtension(name))
            name += kDefaultExtension;
        // A name that cannot be completed leaves ConfigSaveFile_ unchanged and the dialog open.
        if (!GetCompletePath(name,
                             platform::Paths::join(platform::Paths::programFolder(), "None"))) {
            DisplayLine("Invalid File Name");
            return;
        }
        const std::string hostPath = platform::Paths::toHost(name);
        // Lines cannot be appended to a folder: the name is refused and the dialog stays.
        if (isFolder(hostPath)) {
            DisplayLine("Invalid File Name - " + name + " is a folder");
            return;
        }
        ConfigSaveFile_ = name;
        if (fileExists(hostPath)) {
            // No and Cancel are treated alike: the dialog stays open and nothing is deleted.
            if (askReplace(QStringLiteral("Replace existing file?")) != QMessageBox::Yes)
                return;
            // A failed delete throws. The catch below reports it, and the dialog stays open with
            // ConfigSaveFile_ already set.
            deleteFile(hostPath);
        }
        accept();
    } catch (...) {
        // Any exception from the steps above becomes one console line instead of closing the
        // dialog.
        DisplayLine(trappedLine("frmFileName, Exit Error: ", ": "));
    }
}

bool AskConfigSaveFile(std::string& ConfigSaveFile, QWidget* placeAt) {
    try {
        frmFileName dialog(ConfigSaveFile, placeAt);
        // The dialog goes to the position of the top-level window that holds `placeAt`.
        if (placeAt)
            dialog.move(placeAt->window()->pos());
        // The hold lasts until the function returns, including a return by exception.
        const EngineHold hold;
        return dialog.exec() == QDialog::Accepted;
    } catch (...) {
        // A failure while building or running the dialog reports false, the same as closing it.
        return false;
    }
}
