/*
 * Drives the Qt image window through one-line [TIF scripts run by runLine and checks its layout,
 * visibility, decoded picture and MICR text. The SHOW lines fill the window found through
 * windows.imageForm(). Exit or the close box unloads it, so the next line makes a new one. A
 * closed window is deleted only when deleteClosedWindows flushes the deferred deletes. Failure
 * cases check the shown error and that the script stops on its image line.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "engine_state/port_state.h"
#include "imaging/ui/image_window.h"
#include "imaging/ui/picture_box.h"
#include "tests/imaging/ui/image_windows_fixture.h"

using imagingtest::TiffBuilder;
using imaginguitest::Bilevel;
using imaginguitest::ImageWindowsTest;

namespace {

using Lines = std::vector<std::string>;

} // namespace

using ImageWindow = ImageWindowsTest;

TEST_F(ImageWindow, ImageShowPutsTheDecodedBitmapInTheImageWindow) {
    const Bilevel pattern = imaginguitest::readPbm(imaginguitest::fixture("pattern.pbm"));
    TiffBuilder fax = imaginguitest::patternTiff();
    TiffBuilder grey = imaginguitest::greyTiff(400, 1400);
    put("fax.tif", fax);
    put("grey.tif", grey);
    struct Case {
        const char* file;
        QSize picture;
        QSize window;       // the layout's twips at 15 to the pixel
        QRect image1;
        QPoint close;
        std::function<int(int, int)> grey;  // expected grey value of a pixel
    };
    // 320 x 64 at 8 twips a pixel is 2560 x 512 twips, 171 x 34 pixels at 15 twips; 400 x 1400 at
    // 5 across and 4 down is 2000 x 5600 twips, 133 x 373 pixels. The window, the Exit button and
    // the MICR label and box are laid out around that picture.
    const Case cases[] = {
        // Landscape below 1400 pixels: the picture at 8 twips a pixel.
        {"fax.tif", {320, 64}, {197, 114}, {13, 13, 171, 34}, {60, 54},
         [&](int x, int y) { return pattern.black(x, y) ? 0 : 255; }},
        // Portrait of 1400 rows or more: 5 twips a pixel across, 4 down.
        {"grey.tif", {400, 1400}, {160, 453}, {13, 13, 133, 373}, {23, 393},
         imaginguitest::greyAt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        runLine(std::string("IMAGE SHOW ") + c.file);
        // A shown image adds nothing to the console list; only the closing status line is there.
        EXPECT_EQ(console.list.items, Lines{"after"});
        frmImage* form = windows.imageForm();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->isModal());
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Image Display"));
        EXPECT_EQ(form->pos(), QPoint(0, 0));
        EXPECT_EQ(form->size(), c.window);
        EXPECT_EQ(form->Image1->geometry(), c.image1);
        EXPECT_EQ(form->btnExit->pos(), c.close);
        EXPECT_EQ(form->lblMicr->pos(), QPoint(13, c.close.y()));
        EXPECT_EQ(form->txtMicr->pos(), QPoint(13 + 41, c.close.y()));

        const QImage& shown = form->Image1->Picture();
        ASSERT_EQ(shown.size(), c.picture);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ASSERT_EQ(qGray(shown.pixel(x, y)), c.grey(x, y)) << "pixel " << x << ", " << y;
        // Cleared so the next case sees only its own status line.
        console.list.items.clear();
    }
}

TEST_F(ImageWindow, APictureThatCannotBeLoadedStopsTheScript) {
    TiffBuilder grey = imaginguitest::greyTiff(8, 4);
    put("grey.tif", grey);
    const std::string stopped = "Error or operator initiated cancel on line  2";
    struct Case {
        const char* what;
        const char* line;
        std::function<void()> prepare;
        std::string error;
    };
    // The cases build on each other: the first removes the blank picture, the second writes a file
    // that is no bitmap, and the third restores the real one. The third case then fails only
    // because consolePicture is null for IMAGE VIEW.
    const Case cases[] = {
        {"no blank picture in the program folder", "IMAGE SHOW grey.tif",
         [&] { std::remove(programFolder.file("Blank.bmp").c_str()); },
         "modTiff, ProcessTiffFile Error 53: File not found"},
        {"a blank picture that is no picture", "IMAGE SHOW grey.tif",
         [&] { programFolder.write("Blank.bmp", "BM not a bitmap"); },
         "modTiff, ProcessTiffFile Error 481: Invalid picture"},
        {"no console to show the picture in", "IMAGE VIEW grey.tif",
         [&] { programFolder.write("Blank.bmp", imaginguitest::readFile(BLANK_BITMAP)); },
         "modTiff, ProcessTiffFile Error 91: Object variable or With block variable not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        console.list.items.clear();
        runLine(c.line);
        EXPECT_EQ(shown(), c.error + stopped);
        // The image window was loaded for the picture but never shown.
        if (frmImage* form = windows.imageForm()) {
            EXPECT_FALSE(form->isVisible());
        }
    }
}

TEST_F(ImageWindow, MicrShowFillsTheImageWindowsMicrText) {
    // The text holds a byte above 127, shown as its Latin-1 character.
    TiffBuilder cheque = imaginguitest::patternTiff(std::string("T12345\xB5" "6T\0", 10));
    TiffBuilder plain = imaginguitest::patternTiff();
    // A cheque with its text, then a page without one.
    TiffBuilder twoPages = imaginguitest::patternTiff(std::string("T99T\0", 5));
    // The second page has width and length, 320 x 64, but no MICR tag.
    twoPages.addDirectory({imagingtest::longEntry(256, 320), imagingtest::longEntry(257, 64)});
    put("cheque.tif", cheque);
    put("plain.tif", plain);
    put("two.tif", twoPages);
    struct Case {
        const char* line;
        bool windowShown;
        bool micrShown;
        QString text;
    };
    const Case cases[] = {
        {"MICR SHOW cheque.tif", true, true, QStringLiteral("T12345\u00B56T")},
        {"MICR SHOW plain.tif", false, false, QString()},
        {"MICR SHOW two.tif", true, false, QStringLiteral("T99T")},
        // As console lines; a page without a text still loads the image window, hidden.
        {"MICR VIEW plain.tif", false, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        runLine(c.line);
        frmImage* form = windows.imageForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->isVisible(), c.windowShown);
        EXPECT_EQ(form->txtMicr->isVisibleTo(form), c.micrShown);
        EXPECT_EQ(form->lblMicr->isVisibleTo(form), c.micrShown);
        EXPECT_EQ(form->txtMicr->text(), c.text);
        // Exit and the deferred deletes unload the window, so each case checks a window made for
        // its own line.
        form->btnExit_Click();
        imaginguitest::deleteClosedWindows();
    }
}

TEST_F(ImageWindow, CloseUnloadsTheWindowAndTheNextUseMakesItAgain) {
    TiffBuilder cheque = imaginguitest::patternTiff(std::string("T1T\0", 4));
    put("cheque.tif", cheque);
    runLine("IMAGE SHOW cheque.tif");
    QPointer<frmImage> first = windows.imageForm();
    ASSERT_TRUE(first);
    // IMAGE SHOW has resized the window, so the design size checked later shows that the second
    // window has a fresh layout.
    ASSERT_NE(first->size(), QSize(774, 360));

    first->btnExit->click();
    EXPECT_EQ(windows.imageForm(), nullptr);

    // Made again with its design layout, which the MICR text does not change.
    runLine("MICR SHOW cheque.tif");
    frmImage* second = windows.imageForm();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first.data());
    // The unloaded window, closed once more before it is gone, leaves the new one alone.
    first->close();
    EXPECT_EQ(windows.imageForm(), second);
    imaginguitest::deleteClosedWindows();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->size(), QSize(774, 360));
    EXPECT_EQ(second->Image1->geometry(), QRect(16, 8, 745, 297));
    // MICR SHOW fills only the text and leaves the new window without a picture.
    EXPECT_TRUE(second->Image1->Picture().isNull());
    EXPECT_EQ(second->txtMicr->geometry(), QRect(56, 328, 217, 19));
    EXPECT_EQ(second->btnExit->geometry(), QRect(664, 328, 97, 25));
    EXPECT_EQ(second->txtMicr->text(), QStringLiteral("T1T"));

    // The window's close box unloads it as well.
    second->close();
    EXPECT_EQ(windows.imageForm(), nullptr);
}
