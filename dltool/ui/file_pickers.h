#pragma once
#include <functional>
#include <string>

#include <QComboBox>
#include <QListWidget>

// The main window's drive, folder and file lists. They show host folders; a folder may be given
// in the stored form of the settings ("C:\Scripts", "..\logos") and is turned into a host path
// first (platform::Paths). Setting a folder that does not exist raises run-time error 76 (Path not
// found) for the caller's error trap, as the lists of the system do. Only the user's actions run
// the change and click callbacks. Paths and file names are host bytes (UTF-8 as the file system
// gives them).

// drvSelect: the root of the file system and every drive letter that devices.ini maps to a folder.
class DriveListBox : public QComboBox {
public:
    explicit DriveListBox(QWidget* parent = nullptr);

    // Reloads the drives and chooses the one that holds `folder`.
    void setDrive(const std::string& folder);
    // The host folder of the chosen drive.
    std::string drive() const;

    std::function<void()> onChange; // the user chose another drive
};

// dirSelect: the folder (shown, not chosen), ".." but at the root, and its sub-folders. Activating
// an entry (double-click, Enter) moves into it.
class DirListBox : public QListWidget {
public:
    explicit DirListBox(QWidget* parent = nullptr);

    std::string path() const { return path_; }
    void setPath(const std::string& folder);

    std::function<void()> onChange; // the user moved to another folder

private:
    std::string path_;
};

// filSelect: the files of one folder that match the pattern, sorted by name without regard to
// case. The pattern is a list of wildcards separated by ";", matched without regard to case;
// "*.*" matches every file.
class FileListBox : public QListWidget {
public:
    explicit FileListBox(QWidget* parent = nullptr);

    std::string path() const { return path_; }
    void setPath(const std::string& folder);
    std::string pattern() const { return pattern_; }
    void setPattern(const std::string& pattern);

    // The chosen file's name; "" when none is chosen.
    std::string fileName() const;

    std::function<void()> onClick; // the user chose a file

private:
    void reload();

    std::string path_;
    std::string pattern_ = "*.*";
};
