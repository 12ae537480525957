/*
 * These tests check Group 3 pages wide enough to need the extended make-up codes. longRunsPage
 * draws each page, group3Tiff has libtiff encode it, and the bitmap that IMAGE SHOW writes must
 * equal expectedBitmap byte for byte with no console lines. The cases vary the width and the rows
 * per strip.
 */
#include <gtest/gtest.h>

#include "imaging/tiff_lines.h"
#include "imaging/tiff_state.h"
#include "tests/imaging/fax_pages.h"
#include "tests/imaging/image_tools_fixture.h"
#include "tests/imaging/libtiff_pages.h"

using imagingtest::expectedBitmap;
using imagingtest::firstDifference;
using imagingtest::group3Tiff;
using imagingtest::ImageToolsTest;
using imagingtest::longRunsPage;
using imagingtest::Page;

using FaxPageWidths = ImageToolsTest;

TEST_F(FaxPageWidths, LongRunsOfWidePagesComeOutPixelForPixel) {
    struct Case {
        const char* what;
        int width;
        uint32_t rowsPerStrip;
    };
    const Case cases[] = {
        {"B4, the standard width after A4, in strips of 16 rows", 2048, 16},
        {"the longest line the decoder takes, in one strip", 2288, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.list.items.clear();
        const Page page = longRunsPage(c.width);
        const std::string tiff = group3Tiff(folder.file("libtiff.tif"), page, c.rowsPerStrip);
        ASSERT_FALSE(tiff.empty());
        folder.write("page.tif", tiff);

        ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW page.tif")) << TiffErrText;
        EXPECT_EQ(console.list.items, std::vector<std::string>{});
        // firstDifference gives "" only when the size, the 62-byte header and every row byte all
        // match.
        EXPECT_EQ(firstDifference(fileBytes("temp1.bmp"), expectedBitmap(page), page), "");
    }
}
