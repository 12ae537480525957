#pragma once
#include <functional>
#include <string>

#include <QImage>
#include <QWidget>

// A picture control: shows the picture it was loaded with last, drawn over the control's whole
// size, or, with keepAspectRatio, as large as fits with its shape kept. A double-click calls
// onDoubleClick.
class PictureBox : public QWidget {
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Loads the picture file `path` (a host path). Raises platform::RuntimeError 53 when the file
    // does not exist, 75 when it cannot be read and 481 when it holds no picture; the picture
    // shown before then stays.
    void LoadPicture(const std::string& path);

    // The picture as loaded, before it is scaled to the control.
    const QImage& Picture() const { return picture_; }

    void setKeepAspectRatio(bool keep);

    std::function<void()> onDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    bool keepAspectRatio_ = false;
};
