/*
 * Runs the TAG SHOW console command through the ImageWindowsTest fixture and inspects the tag
 * window it opens. The first test lists a pattern TIFF that carries extra text. It checks the
 * window's title, position, size and its fixed-pitch 9.75-point list of eight rows. It then lists
 * a plain pattern into the same window, which should then hold seven rows, and closes the window
 * with its Exit button. The second test gives a file the reader rejects and expects only error
 * text and no window.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QListWidget>
#include <QPushButton>

#include "imaging/ui/tag_window.h"
#include "tests/imaging/ui/image_windows_fixture.h"

using imagingtest::TiffBuilder;
using imaginguitest::ImageWindowsTest;

namespace {

// Copies each row's text in order so the whole listing can be compared as one QStringList.
QStringList items(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

} // namespace

using TagWindow = ImageWindowsTest;

TEST_F(TagWindow, TagShowListsTheFirstDirectoryInFixedWidthColumns) {
    // The explicit length of 6 keeps the trailing NUL byte, which the constructor taking only a
    // char pointer would stop at.
    TiffBuilder cheque = imaginguitest::patternTiff(std::string("T12\xB5T\0", 6));
    put("cheque.tif", cheque);
    runLine("TAG SHOW cheque.tif");
    EXPECT_EQ(console.list.items, std::vector<std::string>{"after"});

    frmTags* form = windows.tagsForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tag Display"));
    EXPECT_EQ(form->pos(), QPoint(0, 0));
    EXPECT_EQ(form->size(), QSize(727, 343));
    EXPECT_EQ(form->lstHeader->geometry(), QRect(8, 8, 705, 290));
    const QFontInfo font(form->lstHeader->font());
    EXPECT_TRUE(font.fixedPitch()) << font.family().toStdString();
    EXPECT_DOUBLE_EQ(form->lstHeader->font().pointSizeF(), 9.75);

    // The strip of the pattern lies at offset 8; the MICR text after it.
    const QStringList expected = {
        QStringLiteral(" Tag                   Type     Count   Value/Offset"),
        QStringLiteral("  "),
        QStringLiteral("Width           0100   0004   0000 0001  0000 0140  320"),
        QStringLiteral("Height          0101   0004   0000 0001  0000 0040  64"),
        QStringLiteral("Compression     0103   0003   0000 0001  0003 0000  "),
        QStringLiteral("StripOffSet     0111   0004   0000 0001  0000 0008  8"),
    };
    const QStringList shown = items(*form->lstHeader);
    // Eight rows: a heading, a blank line, then six tag rows. The last two rows are checked only
    // by their start, and the MICR row also by its ending text.
    ASSERT_EQ(shown.size(), 8);
    EXPECT_EQ(shown.mid(0, 6), expected);
    EXPECT_TRUE(shown[6].startsWith(QStringLiteral("StripByteCount  0117   0004   0000 0001")));
    EXPECT_TRUE(shown[7].startsWith(QStringLiteral("MICR Data       FDEA   0002   0000 0006")));
    EXPECT_TRUE(shown[7].endsWith(QStringLiteral("  T12\u00B5T"))) << shown[7].toStdString();

    // A second listing replaces the first in the same window.
    TiffBuilder plain = imaginguitest::patternTiff();
    put("plain.tif", plain);
    runLine("TAG SHOW plain.tif");
    // The same pointer shows that the second listing reuses the open window. The count drops to
    // seven because the plain pattern has no MICR row.
    EXPECT_EQ(windows.tagsForm(), form);
    EXPECT_EQ(form->lstHeader->count(), 7);

    form->btnExit->click();
    // Exit must also clear the window from the fixture, so tagsForm() is null afterwards.
    EXPECT_EQ(windows.tagsForm(), nullptr);
}

TEST_F(TagWindow, AFileWithoutAListingShowsNoWindow) {
    folder.write("little.tif", std::string("II*\0\x08\0\0\0\0\0", 10));
    runLine("TAG SHOW little.tif");
    // The expected output joins the reader's two messages and the script's cancel line with no
    // separators between them.
    EXPECT_EQ(shown(), "Little-endian TIFF not read: only big-endian (MM)"
                       "Invalid or unsupported TIFF headerError or operator initiated cancel on line  2");
    EXPECT_EQ(windows.tagsForm(), nullptr);
}
