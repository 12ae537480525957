#pragma once
#include <QCache>
#include <QStaticText>
#include <QStyledItemDelegate>

// Draws a status list's rows as the list's own delegate would, keeping each row's laid-out text:
// a list that scrolls by a row repaints every row it shows, and laying their text out again is
// most of what a repaint costs. Rows with an icon, a check box, wrapping or an alignment of their
// own are drawn by the list's own delegate.
class StatusRowDelegate : public QStyledItemDelegate {
public:
    explicit StatusRowDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QStaticText& laidOut(const QString& text) const;

    mutable QCache<QString, QStaticText> laidOut_;
};
