/*
 * Three Qt list widgets browse host folders. DriveList offers the root plus the mapped drive
 * folders, DirectoryList shows one folder and its sub-folders and moves on activation, and
 * FileList lists the matching files of a folder. Every path passes through cleanFolder, so
 * comparisons are always between absolute, cleaned forms.
 */
#include "console/file_lists.h"

#include <QDir>

#include "console/path_text.h"
#include "platform/device_map.h"

namespace {

const QString kParent = QStringLiteral("[..]");

QString cleanFolder(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

} // namespace

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {}

void DriveList::reload(const QString& path) {
    clear();
    addItem(QStringLiteral("/"), QStringLiteral("/"));
    const QString inside = cleanFolder(path);
    int chosen = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string folder = platform::DeviceMap::driveFolder(letter);
        if (folder.empty())
            continue;
        const QString root = cleanFolder(pathText(folder));
        addItem(QStringLiteral("%1:  %2").arg(QChar::fromLatin1(letter), root), root);
        // The trailing slash keeps /data/c from matching inside /data/cd. When a later drive also
        // matches, it wins, since chosen is overwritten.
        if (inside == root || inside.startsWith(root + QLatin1Char('/')))
            chosen = count() - 1;
    }
    setCurrentIndex(chosen);
}

QString DriveList::drive() const { return currentData().toString(); }

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemActivated, [this](QListWidgetItem* item) {
        const QString target = item->data(Qt::UserRole).toString();
        // The current-folder line carries no target and no flags, so only the parent and
        // sub-folder lines move the list.
        if (!target.isEmpty())
            setPath(target);
    });
}

void DirectoryList::setPath(const QString& path) {
    const QString folder = cleanFolder(path);
    clear();
    auto* current = new QListWidgetItem(folder, this);
    current->setFlags(Qt::NoItemFlags);
    current->setToolTip(folder);
    QDir dir(folder);
    if (!dir.isRoot()) {
        auto* up = new QListWidgetItem(kParent, this);
        // The parent target is cleaned, so repeated moves up never pile up ".." parts.
        up->setData(Qt::UserRole, cleanFolder(folder + QStringLiteral("/..")));
    }
    const QStringList names =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, this);
        item->setData(Qt::UserRole, dir.filePath(name));
    }
    // onChange fires only when the cleaned folder differs, so setting the same path again just
    // redraws the list.
    const bool changed = folder != path_;
    path_ = folder;
    if (changed && onChange)
        onChange();
}

FileList::FileList(QWidget* parent) : QListWidget(parent) {}

void FileList::setPath(const QString& path) {
    path_ = cleanFolder(path);
    reload();
}

void FileList::setPattern(const QString& pattern) {
    pattern_ = pattern;
    reload();
}

void FileList::reload() {
    clear();
    // Names need no dot to match "*.*", as on the system the stored files come from.
    const QStringList filters{pattern_ == QStringLiteral("*.*") ? QStringLiteral("*") : pattern_};
    // QDir::Files leaves out folders, and the list is rebuilt from disk on each path or pattern
    // change.
    addItems(QDir(path_).entryList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

QString FileList::fileName() const {
    const QListWidgetItem* item = currentItem();
    return item ? item->text() : QString();
}
