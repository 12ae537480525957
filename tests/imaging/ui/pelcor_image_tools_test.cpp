#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/imaging/fax_pages.h"
#include "tests/imaging/libtiff_pages.h"
#include "tests/imaging/ui/image_windows_fixture.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/program_process.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs pelcor offscreen with `folder` as its program folder and `commandLine` as its one
// argument; the exit status once it has ended within `ms`, nothing when it still runs.
std::optional<int> runPelcor(const std::string& folder, const std::string& commandLine, int ms) {
    return testsupport::runToEnd(PELCOR_PATH, "PELCOR_HOME", folder, {commandLine}, ms).status;
}

// Lets `printer` listen on a loopback port and names that port in the Startup.ini of `folder`;
// false when no port could be had.
bool listenOnLoopback(sim::SimPrinter& printer, testsupport::TempFolder& folder) {
    const uint16_t port = printer.listenTcpOnFourDigitPort();
    folder.write("Startup.ini", "[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", ON\r\n");
    return port != 0;
}

} // namespace

TEST(PelcorImageTools, ScriptImageLinesReachTheImageWindows) {
    // An automatic run of a script whose [TIF line shows a TIFF in the console, then sends two
    // bytes to the printer. The program ends when the script ends. Without the blank picture in
    // the program folder the windows cannot load the picture: the line fails and stops the
    // script before the bytes go out, and the run ends as failed.
    for (const bool withBlank : {true, false}) {
        SCOPED_TRACE(withBlank ? "with Blank.bmp" : "without Blank.bmp");
        testsupport::TempFolder folder;
        sim::SimPrinter printer;
        ASSERT_TRUE(listenOnLoopback(printer, folder));
        if (withBlank)
            folder.write("Blank.bmp", imaginguitest::readFile(BLANK_BITMAP));
        imagingtest::TiffBuilder grey = imaginguitest::greyTiff(16, 8);
        folder.write("grey.tif", grey.bytes());
        folder.write("run.txt", "[TIF\r\nIMAGE VIEW grey.tif\r\n[HEX\r\n41 42\r\n");

        EXPECT_EQ(runPelcor(folder.path(), "run.txt", 30000), withBlank ? 0 : 1);
        EXPECT_FALSE(testsupport::TempFolder::read(folder.file("temp1.bmp")).empty());
        EXPECT_EQ(printer.received(), withBlank ? "AB" : "");
    }
}

TEST(PelcorImageTools, WideFaxPagesAreShownAndFormsThatCannotBeAreRefused) {
    // An automatic run of a script that shows a TIFF in the console, then sends two bytes. A B4
    // page (2048 pixels wide, the standard width after A4) that libtiff coded with the extended
    // make-up codes of both colours comes out pixel for pixel and the run goes on. An image the
    // tools cannot show fails its line: the script stops before its bytes, the run ends as
    // failed, and the bitmap an earlier run left stays as it was.
    const imagingtest::Page b4 = imagingtest::longRunsPage(2048);
    struct Case {
        const char* what;
        std::string (*write)(const std::string& path, const imagingtest::Page& b4);
        bool shown;
    };
    const Case cases[] = {
        {"a B4 fax page", [](const std::string& path, const imagingtest::Page& page) {
             return imagingtest::group3Tiff(path, page, 16);
         }, true},
        {"RGB", [](const std::string& path, const imagingtest::Page&) {
             return imagingtest::uncompressedTiff(path, 16, 4, 3, 8, PHOTOMETRIC_RGB);
         }, false},
        {"16-bit grey", [](const std::string& path, const imagingtest::Page&) {
             return imagingtest::uncompressedTiff(path, 16, 4, 1, 16, PHOTOMETRIC_MINISBLACK);
         }, false},
        {"a fax page wider than the decoder's longest line", [](const std::string& path, const imagingtest::Page&) {
             return imagingtest::group3Tiff(path, imagingtest::uniformPage(2400, 100, {50, 1891}), 100);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder folder;
        sim::SimPrinter printer;
        ASSERT_TRUE(listenOnLoopback(printer, folder));
        folder.write("Blank.bmp", imaginguitest::readFile(BLANK_BITMAP));
        ASSERT_FALSE(c.write(folder.file("page.tif"), b4).empty());
        folder.write("temp1.bmp", "an earlier bitmap");
        folder.write("run.txt", "[TIF\r\nIMAGE VIEW page.tif\r\n[HEX\r\n41 42\r\n");

        EXPECT_EQ(runPelcor(folder.path(), "run.txt", 30000), c.shown ? 0 : 1);
        EXPECT_EQ(printer.received(), c.shown ? "AB" : "");
        const std::string bitmap = testsupport::TempFolder::read(folder.file("temp1.bmp"));
        if (c.shown) {
            EXPECT_EQ(imagingtest::firstDifference(bitmap, imagingtest::expectedBitmap(b4), b4), "");
        } else {
            EXPECT_EQ(bitmap, "an earlier bitmap");
        }
    }
}
