/*
 * Checks that PictureBox loads and draws a two-pixel picture, black on the left and white on the
 * right, saved as a BMP in a temporary folder. The first test loads a good picture and then tries
 * four bad paths. Each bad path must raise a RuntimeError with its own number, and Picture() must
 * still equal the first picture. The second test grabs what the widget paints and samples grey
 * levels: first with the picture stretched over 200x100, then kept in shape inside 100x100.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "imaging/ui/picture_box.h"
#include "platform/runtime_error.h"
#include "tests/support/temp_folder.h"

namespace {

// Saves a picture of a black pixel beside a white one; its path.
std::string blackWhite(const testsupport::TempFolder& folder) {
    // EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros only work in
    // functions that return void, and this helper returns the path.
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(1, 0, qRgb(255, 255, 255));
    const std::string path = folder.file("bw.bmp");
    EXPECT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
    return path;
}

// qGray reduces a pixel to one level from 0 to 255, so the checks compare against thresholds
// instead of exact colours.
int greyAt(const QImage& shown, int x, int y) { return qGray(shown.pixel(x, y)); }

} // namespace

TEST(PictureBox, FilesThatHoldNoPictureRaiseTheirErrorAndKeepThePictureShown) {
    testsupport::TempFolder folder;
    PictureBox box;
    box.LoadPicture(blackWhite(folder));
    const QImage before = box.Picture();
    struct Case {
        const char* what;
        std::string path;
        int error;
    };
    const Case cases[] = {
        {"a missing file", folder.file("none.bmp"), platform::kFileNotFound},
        {"a folder", folder.path(), platform::kPathFileAccessError},
        {"a file that is no picture", folder.write("text.bmp", "BM and some text"),
         platform::kInvalidPicture},
        {"an empty file", folder.write("empty.bmp", ""), platform::kInvalidPicture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            box.LoadPicture(c.path);
            ADD_FAILURE() << "loaded";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.error);
        }
        // This runs even when no exception was thrown, so a failed load can never replace the
        // picture already shown.
        EXPECT_EQ(box.Picture(), before);
    }
}

TEST(PictureBox, DrawsThePictureOverItsSizeOrWithItsShapeKept) {
    testsupport::TempFolder folder;
    PictureBox box;
    box.resize(200, 100);
    box.LoadPicture(blackWhite(folder));
    // Stretched: the black half on the left, the white half on the right, top to bottom.
    QImage shown = box.grab().toImage();
    // Rows 2, 50 and 97 sample the top, middle and bottom. Columns 20 and 180 lie well inside the
    // left and right halves of the 200-wide box.
    for (const int y : {2, 50, 97}) {
        EXPECT_LT(greyAt(shown, 20, y), 40) << y;
        EXPECT_GT(greyAt(shown, 180, y), 215) << y;
    }

    // Kept in shape in a square: a band 100 wide and 50 high in the middle.
    box.resize(100, 100);
    box.setKeepAspectRatio(true);
    shown = box.grab().toImage();
    EXPECT_LT(greyAt(shown, 10, 50), 40);
    EXPECT_GT(greyAt(shown, 90, 50), 215);
    // The 2:1 picture fitted to a 100x100 box fills rows 25 to 75. Rows 5 and 95 are outside it
    // and must show the same background grey, which must not be near black.
    const int background = greyAt(shown, 10, 5);
    EXPECT_GT(background, 40);
    EXPECT_EQ(greyAt(shown, 90, 95), background);
}
