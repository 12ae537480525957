#pragma once
#include <functional>

#include <QComboBox>
#include <QListWidget>
#include <QString>

// The three lists of the console's script frame: drives, folders and files. Paths are host paths.

// The drives: the root of the file system and every drive letter that devices.ini maps to a
// folder.
class DriveList : public QComboBox {
public:
    explicit DriveList(QWidget* parent = nullptr);

    // Fills the list again from devices.ini and picks the drive that holds `path`.
    void reload(const QString& path);
    // The folder of the chosen drive.
    QString drive() const;
};

// The folders: the current path (shown, not chosen), ".." (but at the root) and the sub-folders.
// Activating an entry (double-click, Enter) moves into it. `onChange` runs whenever the path
// changes.
class DirectoryList : public QListWidget {
public:
    explicit DirectoryList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    void setPath(const QString& path);

    std::function<void()> onChange;

private:
    QString path_;
};

// The files of one folder that match the pattern, sorted by name without regard to case. The
// pattern ("*.txt", "*.pb?") matches names without regard to case; "*.*" matches every file.
class FileList : public QListWidget {
public:
    explicit FileList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    void setPath(const QString& path);
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);

    // The chosen file's name; "" when none is chosen.
    QString fileName() const;

private:
    void reload();

    QString path_;
    QString pattern_ = QStringLiteral("*.*");
};
