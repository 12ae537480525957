#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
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

// A status list as the view draws it, and the same rows as the list's own delegate draws them,
// in the window's font and in the fixed-pitch font of the read-out window's list.
TEST(StatusRowDrawing, RowsLookAsTheListsOwnDelegateDrawsThem) {
    QFont fixedPitch(QStringLiteral("Courier"));
    fixedPitch.setStyleHint(QFont::TypeWriter);
    fixedPitch.setFixedPitch(true);
    // Eight rows a round; a text with a line break keeps it and gets a row two lines high.
    const std::string lines[] = {"Downloading TCP Sector: 7",
                                 "",
                                 "Port: 1.  USB, P Open error:\r\nEnumDevError: 259",
                                 "AVAWAY Tj To Ty \xe9\xb0\xb1 (0D) (0A)",
                                 std::string(70, 'W'),
                                 "UNABLE TO OPEN PORT.\nPort  1 is Off",
                                 "Printer reset"};
    for (const QFont& font : {QApplication::font(), fixedPitch}) {
        SCOPED_TRACE(font.toString().toStdString());
        QListWidget drawn;
        QListWidget reference;
        StatusListView drawnView(drawn);
        StatusListView referenceView(reference);
        reference.setItemDelegate(new QStyledItemDelegate(&reference));
        for (QListWidget* list : {&drawn, &reference}) {
            list->resize(400, 254);
            list->setFont(font);
        }
        for (int round = 0; round < 4; ++round)
            for (const std::string& line : lines) {
                AddLineInPieces(drawnView, line);
                AddLineInPieces(referenceView, line);
            }
        ASSERT_GT(drawn.visualItemRect(drawn.item(drawn.count() - 6)).height(),
                  drawn.visualItemRect(drawn.item(drawn.count() - 1)).height());
        for (const int row : {-1, drawn.count() - 10, drawn.count() - 6, drawn.count() - 2}) {
            drawn.setCurrentRow(row);
            reference.setCurrentRow(row);
            EXPECT_EQ(drawn.grab().toImage(), reference.grab().toImage()) << "current row " << row;
        }
        // Shown, active and with the keyboard focus, the current row wears the focus frame.
        QImage focused[2];
        QListWidget* const lists[] = {&drawn, &reference};
        for (int i : {0, 1}) {
            QListWidget& list = *lists[i];
            list.setCurrentRow(list.count() - 5);
            list.show();
            list.activateWindow();
            list.setFocus();
            QApplication::processEvents();
            ASSERT_TRUE(list.hasFocus());
            focused[i] = list.grab().toImage();
            list.hide();
        }
        EXPECT_EQ(focused[0], focused[1]) << "focused";
        drawn.setEnabled(false);
        reference.setEnabled(false);
        EXPECT_EQ(drawn.grab().toImage(), reference.grab().toImage()) << "disabled";
    }
}

} // namespace
