/*
 * Tests file downloads over a fake USB printer whose recorded writes are compared with the files
 * sent. Graphics files go out in 256-byte blocks, and boot files go out as 3 and 2 bytes, then
 * 128-byte blocks, then a link restart. Script commands choose image banks, a failed write stops a
 * download, and GetFinalPath rewrites script file names by the active folder, drive and foreign
 * drive.
 */
#include <gtest/gtest.h>

#include "dltool/file_downloads.h"
#include "tests/dltool/usb_printer_fixture.h"

namespace {

using FileDownloads = dltest::DownloadToolUsbTest;

std::vector<size_t> sizesOf(const std::vector<std::string>& writes) {
    std::vector<size_t> sizes;
    for (const std::string& write : writes)
        sizes.push_back(write.size());
    return sizes;
}

// A repeatable byte pattern that is not constant, so the joined writes are compared byte for byte
// with the file sent.
std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

TEST_F(FileDownloads, GraphicsGoOutInBlocksOf256WithTheRestInOneWrite) {
    // Expected write sizes: 700 is 256 + 256 + 188, and an empty file sends nothing.
    const std::pair<size_t, std::vector<size_t>> cases[] = {
        {256, {256}}, {257, {256, 1}}, {512, {256, 256}}, {700, {256, 256, 188}}, {0, {}},
    };
    DownloadMode = 2;
    for (const auto& [size, writes] : cases) {
        // The fake keeps every write across cases, so only those after this index belong to the
        // current case.
        const size_t before = usb.writes().size();
        const std::string path = home.write("image.bin", pattern(size));
        DownloadGraphicsFile(1, path);
        const auto all = usb.writes();
        const std::vector<std::string> mine(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(sizesOf(mine), writes) << size;
        std::string joined;
        for (const std::string& write : mine)
            joined += write;
        EXPECT_EQ(joined, pattern(size)) << size;
        EXPECT_EQ(statusLines().back(), "image.bin download is complete");
        EXPECT_FALSE(FileActive);
    }
    // The 700-byte case's size line is still among the status lines after the later empty case.
    EXPECT_TRUE(shown("image.bin file size is: 700"));
    EXPECT_FALSE(Abort);
}

TEST_F(FileDownloads, BitmapsAndLogosGoToTheirImageBank) {
    home.write("pic.bmp", "BMP");
    home.write("logo.lgo", "LGO");
    runScript({"[BMP] 0A pic.bmp", "[LOG] 1 logo.lgo", "[GFX] logo.lgo", "[BIN] pic.bmp"});
    // Each [BMP] and [LOG] line sends a prefix carrying its image number before the file; [GFX]
    // and [BIN] send the file alone.
    EXPECT_EQ(usb.writes(), (std::vector<std::string>{"\x1D\x23\x0A\x1B", "BMP", std::string("\x1D\x23\x01", 3),
                                                      "LGO", "LGO", "BMP"}));
    EXPECT_FALSE(Abort);

    // From the main window there is no image number.
    DownloadMode = 2;
    DownloadGraphicsFile(2, home.file("pic.bmp"));
    DownloadGraphicsFile(3, home.file("logo.lgo"));
    // Nine writes: six from the script, then a one-byte prefix and the bitmap, then the logo
    // alone.
    EXPECT_EQ(usb.writes().size(), 9u);
    EXPECT_EQ(usb.writes()[6], "\x1B");
    EXPECT_EQ(usb.writes()[8], "LGO");

    // An image number that is not hex sends nothing, not even to bank 0.
    runScript({"[BMP] XZ pic.bmp"});
    // Still nine: the bad number stops the line before any write.
    EXPECT_EQ(usb.writes().size(), 9u);
    EXPECT_TRUE(shown("Invalid Hex format"));
    EXPECT_TRUE(shown("Error or operator initiated cancel."));

    runScript({"[BIN] missing.bin"});
    EXPECT_TRUE(shown("Error Opening Graphics File"));
    EXPECT_TRUE(shown("File Name = " + home.file("missing.bin")));
    EXPECT_TRUE(Abort);
}

TEST_F(FileDownloads, CancelStopsAGraphicsDownloadBetweenBlocks) {
    // Writes fail with code 31, and the download stops at the first failure, so a file of eight
    // blocks gives one message.
    usb.failWrites(31);
    DownloadMode = 2;
    DownloadGraphicsFile(1, home.write("image.bin", pattern(2000)));
    // One failed write, not one per block.
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"image.bin file size is: 2000", "Invalid Write 31",
                                                       "Error or operator initiated cancel."}));
    EXPECT_FALSE(FileActive);
}

TEST_F(FileDownloads, BootFilesGoOutAsThreeTwoAndBlocksOf128ThenRestartTheLink) {
    // After 3 and 2 bytes, the rest is cut as these cases show: 300 leaves 295, sent as 128, 128
    // and 39; 130 leaves 125 in one write; 264 leaves 259, sent as 128 and 131.
    const std::pair<size_t, std::vector<size_t>> cases[] = {
        {300, {3, 2, 128, 128, 39}},
        {130, {3, 2, 125}},
        {264, {3, 2, 128, 131}},
    };
    DownloadMode = 3;
    for (const auto& [size, writes] : cases) {
        const size_t before = usb.writes().size();
        mainWindow.portLabels.clear();
        const int64_t start = time.clock.nowMs();
        DownloadBootFile(home.write("Boot.PBT", pattern(size)));
        const auto all = usb.writes();
        const std::vector<std::string> mine(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(sizesOf(mine), writes) << size;
        // The file name is shown in lower case.
        EXPECT_TRUE(shown("Downloading Boot:   boot.pbt"));
        EXPECT_TRUE(shown("File Size is: " + std::to_string(size)));
        EXPECT_EQ(statusLines().end()[-1], "Boot Download complete");
        EXPECT_GE(time.clock.nowMs() - start, 3000 + 800 + 8000);
        // The port shows OFF then ON, because the link is restarted once the file is sent.
        EXPECT_EQ(mainWindow.portLabels,
                  (std::vector<std::string>{"USB, PRINTER CLASS, OFF", "USB, PRINTER CLASS, ON"}));
        EXPECT_TRUE(ResetEndedRun); // a command file stops after a boot download
        EXPECT_FALSE(Abort);        // without failing
        EXPECT_FALSE(PortBusy);
        ResetEndedRun = false;
    }

    const size_t before = usb.writes().size();
    DownloadBootFile(home.write("boot.bin", pattern(10)));
    EXPECT_EQ(statusLines().back(), "Invalid file type.  Download aborted");
    DownloadBootFile(home.file("none.pbt"));
    EXPECT_EQ(statusLines().back(), "Error Opening Boot File");
    // Neither the wrong extension nor the missing file reaches the printer.
    EXPECT_EQ(usb.writes().size(), before);
}

TEST_F(FileDownloads, FinalPathsTakeTheActiveFolderAndDrive) {
    struct Case {
        std::string scriptPath, activePath, activeDrive, foreignDrive, name, result;
    };
    // A relative name joins the script's folder, and an active path replaces the name's folder. An
    // active drive, with or without its colon, replaces the drive letter. A name starting with the
    // foreign drive has that prefix replaced by the active drive, and a foreign drive longer than
    // the name leaves just the drive.
    const Case cases[] = {
        {"C:\\s\\main.txt", "", "", "", "sub.txt", "C:\\s\\sub.txt"},
        {"C:\\s\\main.txt", "", "", "", "D:\\x\\f.bin", "D:\\x\\f.bin"},
        {"C:\\s\\main.txt", "", "", "", "\\\\srv\\share\\f.bin", "\\\\srv\\share\\f.bin"},
        {"C:\\s\\main.txt", "D:\\load", "", "", "C:\\old\\f.bin", "D:\\load\\f.bin"},
        {"C:\\s\\main.txt", "D:\\load\\", "E", "", "C:\\old\\f.bin", "E:\\load\\f.bin"},
        {"C:\\s\\main.txt", "", "E", "", "f.bin", "E:\\s\\f.bin"},
        {"C:\\s\\main.txt", "", "E:", "\\\\srv\\share", "\\\\srv\\share\\f.bin", "E:\\f.bin"},
        {"C:\\s\\main.txt", "", "E", "\\\\longer than the name", "\\\\x", "E"},
        // A command file run by an absolute host path names files as the host does.
        {"/home/me/jobs/job5.txt", "", "", "", "sub.txt", "/home/me/jobs/sub.txt"},
        {"/home/me/jobs/job5.txt", "", "", "", "/data/logo.bin", "/data/logo.bin"},
        {"/home/me/jobs/job5.txt", "", "E", "", "/data/logo.bin", "/data/logo.bin"},
        {"/home/me/jobs/job5.txt", "/srv/load", "E", "", "C:\\old\\f.bin", "/srv/load/f.bin"},
        {"C:\\s\\main.txt", "", "", "", "/data/logo.bin", "/data/logo.bin"},
    };
    for (const Case& c : cases) {
        ScriptPath = c.scriptPath;
        ActivePath = c.activePath;
        ActiveDrive = c.activeDrive;
        ForeignDrive = c.foreignDrive;
        std::string name = c.name;
        GetFinalPath(name);
        EXPECT_EQ(name, c.result) << c.name;
    }
    EXPECT_FALSE(Abort);
}

} // namespace
