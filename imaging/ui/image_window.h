#pragma once
#include <functional>

#include <QWidget>

#include "imaging/image_windows.h"

class PictureBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The image window: a converted TIFF image, scaled to the picture's size, and its MICR text.
// Made with its design layout; ImageWindows lays it out for each image (Layout). Not modal.
class frmImage : public QWidget {
public:
    frmImage();

    // Sizes and places the window and its controls as `layout` says (twips), the window at left
    // 0, top 0. The picture itself is loaded by the caller.
    void Layout(const ImageWindowLayout& layout);

    // Unloads the window.
    void btnExit_Click();

    QLineEdit* txtMicr;
    QPushButton* btnExit;
    QLabel* lblMicr;
    PictureBox* Image1;

    // Called when the window unloads (its Close button or the window's close box).
    std::function<void()> onUnload;

protected:
    void closeEvent(QCloseEvent* event) override;
};
