#include "console/response_view.h"

#include <QMetaObject>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextOption>

#include <limits>

#include "platform/qt/latin1_text.h"

namespace {

// Text is laid out in pieces of this many characters after the open row, so that no layout
// spans more than a row and a piece.
constexpr qsizetype kLayoutPiece = 4096;

} // namespace

ResponseView::ResponseView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    cutWidth_ = wrapWidth();
}

void ResponseView::setResponse(const std::string& text) {
    text_ = text;
    openRow_.clear();
    cutWidth_ = wrapWidth();
    setPlainText(cutRows(latin1(text)));
}

void ResponseView::appendResponse(const std::string& more) {
    if (more.empty())
        return;
    text_ += more;
    const QString rows = cutRows(latin1(more));
    // The last paragraph was the open row: it gives way to the rows that continue it.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(rows);
}

void ResponseView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A scroll bar comes and goes while the box changes its text: the rows are cut anew once
    // that change is over.
    if (recutQueued_ || wrapWidth() == cutWidth_)
        return;
    recutQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            recutQueued_ = false;
            if (wrapWidth() != cutWidth_)
                setResponse(text_);
        },
        Qt::QueuedConnection);
}

QString ResponseView::cutRows(const QString& more) {
    QString rows;
    QString row = openRow_;
    const qreal width = cutWidth_;
    for (qsizetype at = 0; at < more.size(); at += kLayoutPiece) {
        const QString text = row + more.mid(at, kLayoutPiece);
        QTextLayout layout(text, document()->defaultFont());
        layout.setTextOption(document()->defaultTextOption());
        layout.beginLayout();
        int lastStart = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (line.textStart() > lastStart) {
                rows += QStringView(text).mid(lastStart, line.textStart() - lastStart);
                rows += QLatin1Char('\n');
            }
            lastStart = line.textStart();
        }
        layout.endLayout();
        row = text.mid(lastStart);
    }
    openRow_ = row;
    return rows + row;
}

qreal ResponseView::wrapWidth() const {
    // A box without width does not wrap at all, as the box's own layout does.
    const qreal width = viewport()->width() - 2 * document()->documentMargin();
    return viewport()->width() > 0 ? width : std::numeric_limits<int>::max();
}
