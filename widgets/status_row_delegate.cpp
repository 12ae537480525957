#include "widgets/status_row_delegate.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

namespace {

// Rows laid out at a time: more than a status list keeps.
constexpr int kLaidOutRows = 512;

// A character that the style's text layout places by rules of its own: a line break (the
// item's text has turned LF into a line separator; CR, NEL, VT and FF stay) gives the row more
// lines, each put where the style puts it, and a tab or another control character is laid out
// apart from the text around it.
bool laidOutByStyle(QChar c) {
    const char16_t code = c.unicode();
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

bool plainRow(const QStyleOptionViewItem& row) {
    constexpr auto kOwnDrawing = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator |
                                 QStyleOptionViewItem::WrapText;
    // The style draws the focus frame of the current row after its text, over it.
    return !(row.features & kOwnDrawing) && !(row.state & QStyle::State_HasFocus) &&
           row.direction == Qt::LeftToRight &&
           row.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter) &&
           std::none_of(row.text.cbegin(), row.text.cend(), laidOutByStyle);
}

QPalette::ColorGroup colorGroup(const QStyleOptionViewItem& row) {
    if (!(row.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (row.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}

} // namespace

StatusRowDelegate::StatusRowDelegate(QObject* parent) : QStyledItemDelegate(parent), laidOut_(kLaidOutRows) {}

void StatusRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    if (!plainRow(row)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = row.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QString text = row.text;
    // The style draws the row without its text (background, selection, focus), then the text
    // goes where the style puts it: inside the focus frame's margin, centred on the row.
    row.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget);
    if (text.isEmpty())
        return;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = row.rect.adjusted(margin, 0, -margin, 0);
    const qreal top = textRect.y() + (textRect.height() - QFontMetricsF(row.font).height()) / 2.0;
    const bool selected = row.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(row.font);
    painter->setPen(row.palette.color(colorGroup(row), selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawStaticText(QPointF(textRect.x(), top), laidOut(text));
    painter->restore();
}

const QStaticText& StatusRowDelegate::laidOut(const QString& text) const {
    if (const QStaticText* known = laidOut_.object(text))
        return *known;
    auto* fresh = new QStaticText(text);
    fresh->setTextFormat(Qt::PlainText);
    laidOut_.insert(text, fresh);
    return *fresh;
}
