/*
 * Tests ProcessTiffFile's IMAGE, TAG and MICR lines on files built with TiffBuilder, written by
 * libtiff or read from fixtures. It covers how the words choose the action, how the file name is
 * found in the script's folder and takes the capture counter, and which files are refused and with
 * what text. It also covers how directories are walked and their fields carried over, and how each
 * image becomes a tempN.bmp that the fake windows show. Further checks cover the image window
 * layout, ShowTNailFile, and state shared across calls: TiffErrText, ImageCount, FileCount, the
 * port's stop flag, and the engine hold and busy refusal while the tools yield.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/bitmap_headers.h"
#include "imaging/image_windows.h"
#include "imaging/tiff_lines.h"
#include "imaging/tiff_state.h"
#include "platform/paths.h"
#include "script/capture_counter.h"
#include "script/engine_pass.h"
#include "tests/imaging/image_tools_fixture.h"
#include "tests/imaging/libtiff_pages.h"
#include "tests/imaging/test_bytes.h"

using imagingtest::Entry;
using imagingtest::group3Tiff;
using imagingtest::ImageToolsTest;
using imagingtest::imageEntries;
using imagingtest::longEntry;
using imagingtest::putBigEndian;
using imagingtest::TiffBuilder;
using imagingtest::uncompressedTiff;
using imagingtest::uniformPage;
using imagingtest::readFixture;

namespace {

// A TIFF with one 4 x 2 uncompressed image.
TiffBuilder smallImage() {
    TiffBuilder tiff;
    // Four pixels across and two down in an 8-byte strip: one byte a pixel, rows "abcd" and
    // "efgh".
    const uint32_t strip = tiff.add("abcdefgh");
    tiff.addDirectory(imageEntries(4, 2, strip, 8));
    return tiff;
}

} // namespace

using TiffLines = ImageToolsTest;

TEST_F(TiffLines, WordsSelectTheAction) {
    TiffBuilder tiff = smallImage();
    put("x.tif", tiff);
    struct Case {
        std::string line;
        std::string error;
        std::vector<std::string> calls;
    };
    // SHOW puts the first bitmap in the image window and VIEW in the console, and both name
    // temp1.bmp in the script's folder.
    const std::string image = "image " + folder.file("temp1.bmp");
    // Per the cases, words match in any case and runs of blanks are skipped. A bad second word
    // gives an error naming its first word, and an unknown or empty first word gives the general
    // text.
    const Case cases[] = {
        {"IMAGE SHOW x.tif", "", {image}},
        {"image view X.TIF", "", {"console " + folder.file("temp1.bmp")}},
        {"Tag Show x.tif", "", {"tags"}},
        {"MICR SHOW x.tif", "", {"hide micr"}},
        {"  IMAGE   SHOW   x.tif", "", {image}},
        {"IMAGE PRINT x.tif", "Invalid TIFF IMAGE parameter", {}},
        {"IMAGE", "Invalid TIFF IMAGE parameter", {}},  // a missing word is an empty word
        {"MICR PRINT x.tif", "Invalid TIFF MICR parameter", {}},
        {"TAG VIEW x.tif", "Invalid TIFF TAG parameter", {}},
        {"PICTURE SHOW x.tif", "Invalid TIFF parameter", {}},
        {"", "Invalid TIFF parameter", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        windows.calls.clear();
        // On success the stale text must be cleared, and on failure it must be replaced by the
        // case's error.
        TiffErrText = "left over";
        // The result is true exactly when the case expects no error.
        EXPECT_EQ(ProcessTiffFile(1, c.line), c.error.empty());
        EXPECT_EQ(TiffErrText, c.error);
        EXPECT_EQ(windows.calls, c.calls);
        EXPECT_FALSE(PortWork[1].PortStopFlag);
    }
}

TEST_F(TiffLines, FileNameRunsToTheEndOfTheLineAndTakesTheCaptureCounter) {
    TiffBuilder tiff = smallImage();
    folder.write("my scan.tif", tiff.bytes());
    // Everything after the second word, blanks included, is the file name.
    EXPECT_TRUE(ProcessTiffFile(1, "IMAGE SHOW my scan.tif")) << TiffErrText;

    folder.write("scan0123.tif", tiff.bytes());
    FileCount = 123;
    // The * takes FileCount as four digits, and TiffFileName holds the name upper-cased.
    EXPECT_TRUE(ProcessTiffFile(1, "image show scan*.tif")) << TiffErrText;
    EXPECT_EQ(TiffFileName, "SCAN0123.TIF");
    EXPECT_EQ(FileCount, 123) << "the counter is read, not advanced";

    struct Case {
        std::string name;
        int32_t count;
        std::string expanded;
    };
    // Traced through the cases: 12345 keeps its last four digits, 2345, and only the first * of
    // "A*B*" is replaced. A * at the very start of the name, or in a name with no dot after it, is
    // left as it is.
    const Case cases[] = {
        {"SCAN*.TIF", 7, "SCAN0007.TIF"},
        {"SCAN*.TIF", 12345, "SCAN2345.TIF"},
        {"A*B*.TIF", 1, "A0001B*.TIF"},
        {"*.TIF", 7, "*.TIF"},
        {"SCAN*", 7, "SCAN*"},
        {"C:\\A.B\\SCAN*.TIF", 7, "C:\\A.B\\SCAN0007.TIF"}, // the dot of a folder is not the name's
        {"SCAN.TIF", 7, "SCAN.TIF"},
    };
    for (const Case& c : cases) {
        FileCount = c.count;
        EXPECT_EQ(ExpandFileCounter(c.name), c.expanded) << c.name;
    }
}

TEST_F(TiffLines, FilesThatCannotBeShown) {
    // libtiff writes each generated page to this scratch file, and group3Tiff and uncompressedTiff
    // read the bytes back before the next page overwrites it.
    const std::string scratch = folder.file("libtiff.tif");
    TiffBuilder noDirectory;
    TiffBuilder directoryPastTheEnd;
    // The empty builder's header now points at offset 5000, though the file is only 8 bytes long.
    directoryPastTheEnd.linkTo(5000);
    TiffBuilder cutDirectory = smallImage();
    // The small image's directory is 2 + 12 × 5 + 4 = 66 bytes at the file's end, so cutting 30
    // bytes leaves it incomplete.
    cutDirectory.bytes().resize(cutDirectory.bytes().size() - 30);

    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
        std::vector<std::string> lines;
    };
    // The files of libtiff's tools hold a page that could be shown, but in a form not read.
    const Case cases[] = {
        {"a little-endian file", std::string("II*\0\x08\0\0\0", 8) + std::string(40, '\0'),
         "Invalid or unsupported TIFF header", {"Little-endian TIFF not read: only big-endian (MM)"}},
        {"a little-endian page", readFixture("a4_g3_little.tif"), "Invalid or unsupported TIFF header",
         {"Little-endian TIFF not read: only big-endian (MM)"}},
        {"a header that names no directory", noDirectory.bytes(), "Invalid or unsupported TIFF header", {}},
        {"a directory past the end of the file", directoryPastTheEnd.bytes(), "Tiff bEndian  Format Error", {}},
        {"a directory cut off by the end of the file", cutDirectory.bytes(), "Tiff bEndian  Format Error", {}},
        {"bits least significant first", readFixture("a4_g3_fill_lsb.tif"), "Tiff to BMP Error",
         {"FillOrder 2 not read: only FillOrder 1 is"}},
        {"two-dimensional coding", readFixture("a4_g3_2d.tif"), "Tiff to BMP Error",
         {"Two-dimensional coding not read: only one-dimensional"}},
        {"1-bit pixels uncompressed", readFixture("letter_g3_none.tif"), "Tiff to BMP Error",
         {"1-bit image, compression 1, not read: only Group 3"}},
        {"RGB", uncompressedTiff(scratch, 16, 4, 3, 8, PHOTOMETRIC_RGB), "Tiff to BMP Error",
         {"3 samples per pixel not read: only 1"}},
        {"16-bit grey", uncompressedTiff(scratch, 16, 4, 1, 16, PHOTOMETRIC_MINISBLACK), "Tiff to BMP Error",
         {"16 bits per sample not read: only 8"}},
        {"a page longer than the decoder reads", group3Tiff(scratch, uniformPage(1728, 3000, {1728}), 3000),
         "Tiff to BMP Error", {"CCITT page 1728 x 3000: more than 2497 rows"}},
        {"a page wider than the decoder reads", group3Tiff(scratch, uniformPage(2400, 100, {50, 1891}), 100), "Tiff to BMP Error",
         {"CCITT page 2400 x 100: wider than 2288 pixels"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windows.calls.clear();
        console.list.items.clear();
        // A refused file must leave this earlier temp1.bmp as it was, as the last check of the
        // loop confirms.
        folder.write("temp1.bmp", "an earlier bitmap");
        folder.write("bad.tif", c.bytes);
        EXPECT_FALSE(ProcessTiffFile(1, "IMAGE SHOW bad.tif"));
        EXPECT_EQ(TiffErrText, c.error);
        EXPECT_EQ(console.list.items, c.lines);
        EXPECT_TRUE(windows.calls.empty());
        EXPECT_FALSE(PortWork[1].PortStopFlag);
        EXPECT_EQ(fileBytes("temp1.bmp"), "an earlier bitmap");
    }

    // The name is looked up upper-cased in the script's folder.
    EXPECT_FALSE(ProcessTiffFile(1, "IMAGE SHOW missing.tif"));
    EXPECT_EQ(TiffErrText, "Can't find " + folder.file("MISSING.TIF"));
    // Without a script file there is no folder to look in, and the error text changes to name the
    // file name itself.
    PortRecord[1].ScriptFile.clear();
    EXPECT_FALSE(ProcessTiffFile(1, "IMAGE SHOW missing.tif"));
    EXPECT_EQ(TiffErrText, "Invalid TIFF file Name");
}

TEST_F(TiffLines, WalkOfDirectories) {
    // A chain that leads back to its first directory ends there.
    TiffBuilder loop;
    const uint32_t strip = loop.add("abcdefgh");
    const uint32_t first = loop.addDirectory(imageEntries(4, 2, strip, 8));
    loop.addDirectory(imageEntries(4, 2, strip, 8));
    // The second directory's next field now points back at the first. ImageCount stops at 2, and
    // the one window call is the single show.
    loop.linkTo(first);
    put("loop.tif", loop);
    windows.calls.clear();
    ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW loop.tif")) << TiffErrText;
    EXPECT_EQ(ImageCount, 2);
    EXPECT_EQ(windows.calls.size(), 1u);

    // 171 entries: the image is converted, then the next-directory field lies past the
    // directory's buffer and nothing is shown.
    TiffBuilder wide;
    const uint32_t wideStrip = wide.add("abcdefgh");
    std::vector<Entry> entries = imageEntries(4, 2, wideStrip, 8);
    // resize keeps the five image entries and pads with tag 700 entries up to 171.
    entries.resize(171, longEntry(700, 1));
    wide.addDirectory(entries);
    // 4000 bytes after the directory mean the file itself does not end where the buffer does.
    wide.bytes() += std::string(4000, '\0');
    put("wide.tif", wide);
    // Removing temp1.bmp first means its contents afterwards come only from this file.
    std::filesystem::remove(folder.file("temp1.bmp"));
    windows.calls.clear();
    EXPECT_FALSE(ProcessTiffFile(1, "IMAGE SHOW wide.tif"));
    EXPECT_EQ(TiffErrText, "modTiff, CalcEntriesOffset 9: Subscript out of range");
    // After a 1078-byte header (14-byte file header, 40-byte info header and a 256-entry palette
    // of 4 bytes each), the rows are stored bottom row first: "efgh", then "abcd".
    EXPECT_EQ(fileBytes("temp1.bmp").substr(1078), "efghabcd");
    EXPECT_TRUE(windows.calls.empty());
}

TEST_F(TiffLines, ImageFieldsCarryOverBetweenDirectoriesButNotFiles) {
    // The second directory names only its strip: it takes the sizes of the first.
    TiffBuilder twoImages;
    const uint32_t first = twoImages.add("abcdefgh");
    twoImages.addDirectory(imageEntries(4, 2, first, 8));
    const uint32_t second = twoImages.add("12345678");
    // The second image goes to temp2.bmp and uses the first's width 4 and height 2. Its strip
    // "12345678" is therefore stored as "5678" then "1234".
    twoImages.addDirectory({longEntry(273, second)});
    put("two.tif", twoImages);
    ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW two.tif")) << TiffErrText;
    EXPECT_EQ(fileBytes("temp2.bmp").substr(1078), "56781234");

    // A file whose directory lacks the height does not take the last file's.
    TiffBuilder noHeight;
    const uint32_t strip = noHeight.add("abcdefgh");
    // The directory gives width 4 but no height. ImageLength is 0 for the new file rather than the
    // last file's 2, so temp1.bmp holds only its header.
    noHeight.addDirectory({longEntry(256, 4), longEntry(273, strip)});
    put("noheight.tif", noHeight);
    ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW noheight.tif")) << TiffErrText;
    EXPECT_EQ(ImageLength, 0);
    EXPECT_EQ(fileBytes("temp1.bmp").size(), 1078u);
}

TEST_F(TiffLines, Group3ImageEndToEnd) {
    const std::string strip = readFixture("pattern_g3_1d.bin");
    TiffBuilder tiff;
    const uint32_t offset = tiff.add(strip);
    // Compression 3 selects the Group 3 decoder, and the 320-pixel rows become 40 bytes each at
    // one bit a pixel.
    tiff.addDirectory(imageEntries(320, 64, offset, static_cast<uint32_t>(strip.size()), 3));
    put("fax.tif", tiff);
    folder.write("temp2.bmp", "an earlier bitmap");
    ASSERT_TRUE(ProcessTiffFile(1, "IMAGE VIEW fax.tif")) << TiffErrText;
    const std::string bitmap = fileBytes("temp1.bmp");
    // The 62-byte header is 14 + 40 plus a two-colour palette of 8 bytes, followed by 64 rows of
    // 40 bytes.
    ASSERT_EQ(bitmap.size(), 62u + 40u * 64u);
    EXPECT_EQ(bitmap.substr(0, 62), MonoBmpHeader(320, 64));
    // The twin's top row is white, its second black: they are the bitmap's last two rows.
    EXPECT_EQ(bitmap.substr(62 + 40 * 63), std::string(40, '\xFF'));
    EXPECT_EQ(bitmap.substr(62 + 40 * 62, 40), std::string(40, '\0'));
    // A file of one image writes only temp1.bmp, so the earlier temp2.bmp is untouched, and VIEW
    // adds no console line here.
    EXPECT_EQ(fileBytes("temp2.bmp"), "an earlier bitmap");
    EXPECT_TRUE(console.list.items.empty());
}

TEST_F(TiffLines, WindowsGetHostPathsAndTheLayoutOfTheImage) {
    TiffBuilder tiff;
    const uint32_t strip = tiff.add(std::string(2000 * 8, 'p'));
    tiff.addDirectory(imageEntries(2000, 8, strip, 2000 * 8));
    put("land.tif", tiff);
    ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW land.tif")) << TiffErrText;
    // A 2000 × 8 page is landscape and large, so it gets 6 twips a pixel: 2000 × 6 = 12000 plus a
    // 400 margin gives 12400.
    EXPECT_EQ(windows.layout.windowWidth, 12400);
    // The blank bitmap comes from the program's folder as a host path, not from the script's
    // folder.
    EXPECT_EQ(windows.blank, platform::Paths::toHost("Blank.bmp", platform::Paths::programFolder()));

    struct Case {
        int64_t width, height;
        int64_t windowWidth, windowHeight, pictureWidth, pictureHeight;
    };
    const Case cases[] = {
        {1000, 800, 8400, 7600, 8000, 6400},    // landscape, small: 8 twips a pixel
        {2000, 800, 12400, 6000, 12000, 4800},  // landscape, large: 6
        {800, 800, 6000, 6000, 5600, 4800},     // square counts as portrait: 7 across, 6 down
        {1000, 1400, 5400, 6800, 5000, 5600},   // portrait, large: 5 across, 4 down
    };
    // In every case the window is 400 wider than the picture and 1200 taller. The extra height
    // holds the row below the picture with the close button and the MICR label.
    for (const Case& c : cases) {
        const ImageWindowLayout layout = imageWindowLayout(c.width, c.height);
        EXPECT_EQ(layout.windowWidth, c.windowWidth) << c.width << "x" << c.height;
        EXPECT_EQ(layout.windowHeight, c.windowHeight) << c.width << "x" << c.height;
        EXPECT_EQ(layout.pictureWidth, c.pictureWidth) << c.width << "x" << c.height;
        EXPECT_EQ(layout.pictureHeight, c.pictureHeight) << c.width << "x" << c.height;
    }
    const ImageWindowLayout layout = imageWindowLayout(2000, 800);
    EXPECT_EQ(layout.pictureLeft, 200);
    EXPECT_EQ(layout.pictureTop, 200);
    // The close button, MICR label and MICR text share one row, 100 below the picture: 200 + 4800
    // + 100 = 5100.
    EXPECT_EQ(layout.closeTop, 200 + 4800 + 100);
    EXPECT_EQ(layout.closeLeft, 12400 - 1455 - 600);
    EXPECT_EQ(layout.micrLabelTop, layout.closeTop);
    EXPECT_EQ(layout.micrLabelLeft, 200);
    EXPECT_EQ(layout.micrTextTop, layout.closeTop);
    EXPECT_EQ(layout.micrTextLeft, 200 + 615);
}

TEST_F(TiffLines, TrappedErrorsStopThePortsScript) {
    TiffBuilder tiff = smallImage();
    put("x.tif", tiff);
    // The fake windows throw error 53 from showImage. ProcessTiffFile traps it, names itself in
    // TiffErrText and sets the port's stop flag.
    windows.pictureError = platform::kFileNotFound;
    EXPECT_FALSE(ProcessTiffFile(1, "IMAGE SHOW x.tif"));
    EXPECT_EQ(TiffErrText, "modTiff, ProcessTiffFile Error 53: File not found");
    EXPECT_TRUE(PortWork[1].PortStopFlag);

    // Port 7 fails with a trapped subscript error before any file is read.
    EXPECT_FALSE(ProcessTiffFile(7, "IMAGE SHOW x.tif"));
    EXPECT_EQ(TiffErrText, "modTiff, ProcessTiffFile Error 9: Subscript out of range");
}

TEST_F(TiffLines, ThumbnailShowsTheLastFileAgainInTheImageWindow) {
    TiffErrText.clear();
    TiffFileName.clear();
    // With no file name yet, the lookup is of the folder path alone, and it fails.
    EXPECT_FALSE(ShowTNailFile(1));
    EXPECT_EQ(TiffErrText, "Can't find " + folder.path() + "/");

    TiffBuilder tiff = smallImage();
    put("x.tif", tiff);
    ASSERT_TRUE(ProcessTiffFile(1, "IMAGE VIEW x.tif"));
    windows.calls.clear();
    // ShowTNailFile shows the last file's temp1.bmp in the image window, even though that file was
    // read with VIEW.
    EXPECT_TRUE(ShowTNailFile(1)) << TiffErrText;
    EXPECT_EQ(windows.calls, std::vector<std::string>{"image " + folder.file("temp1.bmp")});

    windows.pictureError = platform::kFileNotFound;
    EXPECT_FALSE(ShowTNailFile(1));
    // The thumbnail traps the error under its own name but leaves the port's script running.
    EXPECT_EQ(TiffErrText, "modTiff, ShowTNailFile Error 53: File not found");
    EXPECT_FALSE(PortWork[1].PortStopFlag);
}

TEST_F(TiffLines, TheEngineIsHeldWhileTheToolsYield) {
    // The tools yield once per directory; no engine pass may start meanwhile, since a line can
    // run outside a pass and a pass would go on with the script under it.
    TiffBuilder tiff;
    const uint32_t strip = tiff.add("abcdefgh");
    tiff.addDirectory(imageEntries(4, 2, strip, 8));
    tiff.addDirectory(imageEntries(4, 2, strip, 8));
    put("two.tif", tiff);
    for (const std::string line : {"IMAGE SHOW two.tif", "MICR VIEW two.tif"}) {
        SCOPED_TRACE(line);
        std::vector<bool> engineFree;
        // The posted task runs while the tools yield and records whether the engine was free at
        // that moment. A single false entry means it ran once and found the engine held.
        platform::dispatcher().post([&] { engineFree.push_back(EngineFree()); });
        ASSERT_TRUE(ProcessTiffFile(1, line)) << TiffErrText;
        EXPECT_EQ(engineFree, std::vector<bool>{false});
        // Once the line is done the engine is free again.
        EXPECT_TRUE(EngineFree());
    }
}

TEST_F(TiffLines, CallsWhileAFileIsReadAreRefused) {
    // A double-click on the console's picture, or a line of a script started meanwhile, arrives
    // while the tools yield between the directories of a file of three images.
    TiffBuilder tiff;
    const uint32_t strip = tiff.add("abcdefgh");
    for (int i = 0; i < 3; ++i)
        tiff.addDirectory(imageEntries(4, 2, strip, 8));
    put("three.tif", tiff);
    ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW three.tif")) << TiffErrText;
    windows.calls.clear();

    std::vector<std::string> refusals;
    // The task runs while the tools yield between directories. Each of the three calls is refused
    // with the busy text instead of reading a file.
    platform::dispatcher().post([&] {
        refusals.push_back(ShowTNailFile(1) ? "" : TiffErrText);
        refusals.push_back(ProcessTiffFile(1, "TAG SHOW three.tif") ? "" : TiffErrText);
        refusals.push_back(ProcessTiffFile(1, "MICR VIEW three.tif") ? "" : TiffErrText);
    });
    ASSERT_TRUE(ProcessTiffFile(1, "IMAGE SHOW three.tif")) << TiffErrText;
    EXPECT_EQ(refusals, std::vector<std::string>(3, "Tiff image tools busy with another file"));
    // ImageCount 3 and no temp4.bmp show that the running file was neither cut short nor restarted
    // by the refused calls.
    EXPECT_EQ(ImageCount, 3);
    EXPECT_EQ(fileBytes("temp4.bmp"), "");
    // Of the three bitmaps, only the first goes to the image window.
    EXPECT_EQ(windows.calls, std::vector<std::string>{"image " + folder.file("temp1.bmp")});
    EXPECT_FALSE(PortWork[1].PortStopFlag);
}
