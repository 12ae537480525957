#pragma once
#include <functional>

#include <QWidget>

class QListWidget;
class QPushButton;

// The tag window: the listing of a TIFF file's first directory, in a fixed-width font so that
// its columns line up. Not modal.
class frmTags : public QWidget {
public:
    frmTags();

    // Unloads the window.
    void btnExit_Click();

    QPushButton* btnExit;
    QListWidget* lstHeader;

    // Called when the window unloads (its Close button or the window's close box).
    std::function<void()> onUnload;

protected:
    void closeEvent(QCloseEvent* event) override;
};
