#include <gtest/gtest.h>

#include <memory>

#include <QListWidget>
#include <QMouseEvent>

#include "console/console_window.h"
#include "imaging/ui/image_window.h"
#include "imaging/ui/picture_box.h"
#include "tests/imaging/ui/image_windows_fixture.h"

using imagingtest::TiffBuilder;
using imaginguitest::ImageWindowsTest;

namespace {

void doubleClick(QWidget& widget) {
    const QPointF at(5, 5);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, widget.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// The console's status list, its items run together.
std::string statusText(const frmMain& main) {
    std::string text;
    for (int i = 0; i < main.lstStatus->count(); ++i)
        text += main.lstStatus->item(i)->text().toLatin1().toStdString();
    return text;
}

// The console window, with port 1 in its port list and selected.
class ConsolePictureTest : public ImageWindowsTest {
protected:
    ConsolePictureTest() : main(std::make_unique<frmMain>([](int) {})) {
        consolePicture = main.get();
        main->show();
        // Start from an empty status list: the window's own start-up lines (a missing printers
        // file, say) are not this test's business.
        main->lstStatus->clear();
    }

    std::unique_ptr<frmMain> main;
};

} // namespace

TEST_F(ConsolePictureTest, ImageViewShowsTheBitmapInTheConsoleUntilClearStatus) {
    TiffBuilder grey = imaginguitest::greyTiff(64, 48);
    put("grey.tif", grey);
    EXPECT_FALSE(main->fraImage->shown());
    EXPECT_FALSE(main->Image1->isVisible());

    runLine("IMAGE VIEW grey.tif");
    EXPECT_EQ(statusText(*main), "after");
    EXPECT_TRUE(main->Image1->isVisible());
    EXPECT_TRUE(main->fraImage->shown());
    // In front of the command view, at its place.
    const QPoint viewCentre = main->fraCommands->geometry().center();
    EXPECT_TRUE(main->fraImage->isAncestorOf(main->childAt(viewCentre)));
    const QImage& shown = main->Image1->Picture();
    ASSERT_EQ(shown.size(), QSize(64, 48));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(qGray(shown.pixel(x, y)), imaginguitest::greyAt(x, y)) << x << ", " << y;
    // The image window is not used.
    EXPECT_EQ(windows.imageForm(), nullptr);

    // A view brought in afterwards comes in front of the picture.
    main->fraScript->setLeft(ViewFrame::kShownLeft);
    EXPECT_TRUE(main->fraScript->isAncestorOf(main->childAt(viewCentre)));
    main->fraScript->setLeft(ViewFrame::kHiddenLeft);

    main->btnClearStatus_Click();
    EXPECT_EQ(main->lstStatus->count(), 0);
    EXPECT_FALSE(main->Image1->isVisible());
    EXPECT_FALSE(main->fraImage->shown());
    EXPECT_TRUE(main->fraCommands->isAncestorOf(main->childAt(viewCentre)));
}

TEST_F(ConsolePictureTest, DoubleClickOnThePictureShowsTheFileInTheImageWindow) {
    TiffBuilder grey = imaginguitest::greyTiff(64, 48);
    put("grey.tif", grey);
    runLine("IMAGE VIEW grey.tif");
    main->btnClearStatus_Click();
    main->Image1->show();

    // Without a selected port nothing happens.
    main->lstPorts->clearSelection();
    doubleClick(*main->Image1);
    EXPECT_EQ(windows.imageForm(), nullptr);

    main->lstPorts->setCurrentRow(0);
    doubleClick(*main->Image1);
    frmImage* form = windows.imageForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Image1->Picture(), main->Image1->Picture());
    EXPECT_EQ(main->lstStatus->count(), 0);

    // The file is gone: the reason goes to the status list.
    std::remove(folder.file("grey.tif").c_str());
    doubleClick(*main->Image1);
    EXPECT_EQ(statusText(*main).rfind("Can't find ", 0), 0u) << statusText(*main);
}
