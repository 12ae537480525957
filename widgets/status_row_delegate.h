#pragma once
#include <QCache>
#include <QStaticText>
#include <QStyledItemDelegate>

// Draws a status list's rows as the list's own delegate would, keeping each row's laid-out text:
// a list that scrolls by a row repaints every row it shows, and laying their text out again is
// most of what a repaint costs. The rows this would draw otherwise than the list's own delegate
// are drawn by that delegate: rows with an icon, a check box, wrapping or an alignment of their
// own, the row that holds the keyboard focus (its focus frame goes over its text), and rows
// whose text holds a line break or another control character (a status line may carry the CR LF
// of a printer's or a device's message).
class StatusRowDelegate : public QStyledItemDelegate {
public:
    explicit StatusRowDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QStaticText& laidOut(const QString& text) const;

    mutable QCache<QString, QStaticText> laidOut_;
};
