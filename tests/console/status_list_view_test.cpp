#include <gtest/gtest.h>

#include <string>

#include <QListWidget>
#include <QStyledItemDelegate>

#include "console_line/console_line_writer.h"
#include "widgets/status_list_view.h"

namespace {

// The list's own delegate, counting the rows whose text it measures: those without a size of
// their own.
class CountingDelegate : public QStyledItemDelegate {
public:
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!index.data(Qt::SizeHintRole).isValid())
            ++measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int measured = 0;
};

class StatusListViewTest : public ::testing::Test {
protected:
    StatusListViewTest() {
        list.resize(400, 254);
        list.setItemDelegate(&delegate);
        list.show();
    }
    ~StatusListViewTest() override { list.setItemDelegate(nullptr); }

    CountingDelegate delegate;
    QListWidget list;
    StatusListView view{list};
};

TEST_F(StatusListViewTest, ALineAddedToAFullListMeasuresOnlyItsOwnRows) {
    for (int i = 0; i < kConsoleListLimit + 20; ++i)
        AddLineInPieces(view, "Downloading TCP Sector: " + std::to_string(i));
    ASSERT_EQ(list.count(), kConsoleListLimit - 1);

    delegate.measured = 0;
    AddLineInPieces(view, std::string(2 * kConsolePieceLength, 'W') + "end");
    EXPECT_LE(delegate.measured, 3) << "adding a line measured the rows already in the list";

    // Each row keeps the size its own text measures, so the list lays out as it would have.
    for (int row : {0, list.count() - 2, list.count() - 1}) {
        QListWidgetItem* item = list.item(row);
        const QSize kept = item->sizeHint();
        item->setSizeHint(QSize());
        EXPECT_EQ(kept, list.sizeHintForIndex(list.indexFromItem(item))) << "row " << row;
    }
    EXPECT_EQ(list.item(list.count() - 1)->text().toStdString(), "end");
}

} // namespace
