/*
 * Builds the image window at its design positions in twips; Layout later resizes it and moves its
 * controls for each image. The Close button and the window's close box both end in closeEvent,
 * which calls onUnload so the owner can let the window go.
 */
#include "imaging/ui/image_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "imaging/ui/picture_box.h"
#include "imaging/ui/twips.h"

namespace {

// Design sizes, in twips.
constexpr int64_t kClientWidth = 11610;
constexpr int64_t kClientHeight = 5400;
constexpr int64_t kControlsTop = 4920;
constexpr int64_t kButtonHeight = 375;
constexpr int64_t kMicrTextWidth = 3255;

} // namespace

frmImage::frmImage() {
    setWindowTitle(QStringLiteral("Image Display"));
    // Every size and position is in twips, turned into pixels by the twips helpers.
    resize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));

    txtMicr = new QLineEdit(this);
    setTwipsGeometry(*txtMicr, 840, kControlsTop, kMicrTextWidth, 285);
    btnExit = new QPushButton(QStringLiteral("Close"), this);
    setTwipsGeometry(*btnExit, 9960, kControlsTop, kCloseButtonWidth, kButtonHeight);
    lblMicr = new QLabel(QStringLiteral("MICR:"), this);
    setTwipsGeometry(*lblMicr, 240, kControlsTop, kMicrLabelWidth, 255);
    Image1 = new PictureBox(this);
    setTwipsGeometry(*Image1, 240, 120, 11175, 4455);

    // The click goes through close() to closeEvent, so this route also reaches onUnload.
    connect(btnExit, &QPushButton::clicked, [this] { btnExit_Click(); });
}

void frmImage::Layout(const ImageWindowLayout& layout) {
    move(0, 0);
    resize(twipsToPixels(layout.windowWidth), twipsToPixels(layout.windowHeight));
    setTwipsGeometry(*Image1, layout.pictureLeft, layout.pictureTop, layout.pictureWidth,
                     layout.pictureHeight);
    setTwipsGeometry(*btnExit, layout.closeLeft, layout.closeTop, kCloseButtonWidth, kButtonHeight);
    // The label and text box are only moved; they keep their design sizes.
    lblMicr->move(twipsToPixels(layout.micrLabelLeft), twipsToPixels(layout.micrLabelTop));
    txtMicr->move(twipsToPixels(layout.micrTextLeft), twipsToPixels(layout.micrTextTop));
}

void frmImage::btnExit_Click() { close(); }

void frmImage::closeEvent(QCloseEvent* event) {
    // Accepted so the close goes ahead. onUnload runs afterwards, for instance to schedule the
    // window's deletion.
    event->accept();
    if (onUnload)
        onUnload();
}
