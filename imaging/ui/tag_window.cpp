/*
 * Builds the tag window's widgets at twip positions and wires Close so that the button and the
 * close box both end in closeEvent, which runs onUnload.
 */
#include "imaging/ui/tag_window.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>

#include "imaging/ui/twips.h"

frmTags::frmTags() {
    setWindowTitle(QStringLiteral("Tag Display"));
    resize(twipsToPixels(10905), twipsToPixels(5145));

    btnExit = new QPushButton(QStringLiteral("Close"), this);
    setTwipsGeometry(*btnExit, 9120, 4680, 1575, 375);
    lstHeader = new QListWidget(this);
    setTwipsGeometry(*lstHeader, 120, 120, 10575, 4350);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    courier.setPointSizeF(9.75);
    lstHeader->setFont(courier);

    // Routing the click through btnExit_Click and close() sends it through closeEvent, so onUnload
    // runs exactly as for the close box.
    connect(btnExit, &QPushButton::clicked, [this] { btnExit_Click(); });
}

void frmTags::btnExit_Click() { close(); }

void frmTags::closeEvent(QCloseEvent* event) {
    // Every close is accepted, so onUnload runs on each close request.
    event->accept();
    if (onUnload)
        onUnload();
}
