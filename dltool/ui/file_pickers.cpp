/*
 * Fills the main window's drive, folder and file lists from host folders. Every folder first
 * passes through existingFolder, which makes an absolute, cleaned host path or raises run-time
 * error 76 before any list is touched, so a failed set leaves the list and its path as they were.
 * A drive choice is only reported through onChange. Activating a folder entry moves DirListBox
 * there itself and then reports it. FileListBox rebuilds its items whenever its path or pattern
 * changes.
 */
#include "dltool/ui/file_pickers.h"

#include <QDir>
#include <QFileInfo>

#include "platform/device_map.h"
#include "platform/paths.h"
#include "platform/runtime_error.h"

namespace {

// The host folder for a folder in stored or host form; run-time error 76 when it does not exist.
QString existingFolder(const std::string& folder) {
    const QString host = QString::fromStdString(platform::Paths::toHost(folder));
    const QFileInfo info(host);
    if (host.isEmpty() || !info.isDir())
        throw platform::RuntimeError(platform::kPathNotFound);
    // The cleaned absolute form lets inside() and the folder list compare paths as plain text.
    return QDir::cleanPath(info.absoluteFilePath());
}

bool inside(const QString& folder, const QString& root) {
    // A bare prefix test would also accept a sibling, for instance root "/mnt/c" against
    // "/mnt/cd/x". The slash added before comparing rejects that, while "/mnt/c/x" and "/mnt/c"
    // itself still match. A root that already ends in "/", such as "/", is used as it is.
    return folder == root || folder.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

} // namespace

DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, [this] {
        if (onChange)
            onChange();
    });
}

void DriveListBox::setDrive(const std::string& folder) {
    const QString host = QDir::cleanPath(QDir(QString::fromStdString(platform::Paths::toHost(folder))).absolutePath());
    clear();
    // The root entry is first, so it stays chosen (index 0) when no mapped drive holds the folder.
    addItem(QStringLiteral("/"), QStringLiteral("/"));
    int chosen = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string mapped = platform::DeviceMap::driveFolder(letter);
        if (mapped.empty())
            continue;
        const QString root = QDir::cleanPath(QDir(QString::fromStdString(mapped)).absolutePath());
        // The letter is shown in lower case before its folder; for instance C mapped to /mnt/c
        // shows "c:  /mnt/c". The item data keeps the bare folder, which drive() returns.
        addItem(QStringLiteral("%1:  %2").arg(QChar::fromLatin1(static_cast<char>(letter + 'a' - 'A')), root), root);
        // When several mapped folders hold the folder, the last matching letter wins.
        if (inside(host, root))
            chosen = count() - 1;
    }
    setCurrentIndex(chosen);
}

std::string DriveListBox::drive() const { return currentData().toString().toStdString(); }

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemActivated, [this](QListWidgetItem* item) {
        const QString target = item->data(Qt::UserRole).toString();
        // The heading item carries no data, so activating it does nothing; an entry naming the
        // folder already shown does nothing either.
        if (target.isEmpty() || target.toStdString() == path_)
            return;
        try {
            setPath(target.toStdString());
        } catch (const platform::RuntimeError&) {
            return; // the folder went away meanwhile; the list stays where it was
        }
        if (onChange)
            onChange();
    });
}

void DirListBox::setPath(const std::string& folder) {
    const QString host = existingFolder(folder);
    clear();
    auto* current = new QListWidgetItem(host, this);
    // The heading line cannot be selected and, having no UserRole data, never leads anywhere.
    current->setFlags(Qt::NoItemFlags);
    current->setToolTip(host);
    const QDir dir(host);
    if (!dir.isRoot()) {
        auto* up = new QListWidgetItem(QStringLiteral("[..]"), this);
        // The parent is kept in cleaned form so that it can equal path_ once moved into.
        up->setData(Qt::UserRole, QDir::cleanPath(host + QStringLiteral("/..")));
    }
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(name, this);
        item->setData(Qt::UserRole, dir.filePath(name));
    }
    path_ = host.toStdString();
}

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemClicked, [this] {
        if (onClick)
            onClick();
    });
}

void FileListBox::setPath(const std::string& folder) {
    path_ = existingFolder(folder).toStdString();
    reload();
}

void FileListBox::setPattern(const std::string& pattern) {
    pattern_ = pattern;
    reload();
}

std::string FileListBox::fileName() const {
    const QListWidgetItem* item = currentItem();
    return item ? item->text().toStdString() : std::string();
}

void FileListBox::reload() {
    clear();
    // Before the first setPath there is no folder, so setPattern alone leaves the list empty.
    if (path_.empty())
        return;
    QStringList filters;
    for (const QString& wildcard : QString::fromStdString(pattern_).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        filters << (wildcard.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*") : wildcard.trimmed());
    QDir dir(QString::fromStdString(path_));
    dir.setNameFilters(filters);
    // Without QDir::CaseSensitive the wildcards match without regard to case.
    addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}
