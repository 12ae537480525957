/*
 * Loads picture files into a QImage and paints it over the control, stretched or with its shape
 * kept. Loading errors become platform::RuntimeError numbers, and the image already shown is
 * replaced only after a successful read.
 */
#include "imaging/ui/picture_box.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include "platform/runtime_error.h"

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::LoadPicture(const std::string& path) {
    // The std::string is taken as a file name in the local 8-bit encoding.
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    const QFileInfo info(name);
    if (!info.exists())
        throw platform::RuntimeError(platform::kFileNotFound);
    QFile file(name);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        throw platform::RuntimeError(platform::kPathFileAccessError);
    QImageReader reader(&file);
    // The format is decided from the bytes, not the extension, so a file whose extension does not
    // match still loads.
    reader.setDecideFormatFromContent(true);
    QImage picture = reader.read();
    if (picture.isNull())
        throw platform::RuntimeError(platform::kInvalidPicture);
    // Only a successful read reaches this point, so a failure keeps the previous picture.
    picture_ = std::move(picture);
    update();
}

void PictureBox::setKeepAspectRatio(bool keep) {
    keepAspectRatio_ = keep;
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRect target = rect();
    // Example: a 200×100 picture in a 300×300 control becomes 300×150, centred with its top at 75.
    if (keepAspectRatio_) {
        target.setSize(picture_.size().scaled(size(), Qt::KeepAspectRatio));
        target.moveCenter(rect().center());
    }
    painter.drawImage(target, picture_);
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (onDoubleClick)
        onDoubleClick();
}
