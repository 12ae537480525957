#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include "imaging/image_windows.h"
#include "imaging/tiff_lines.h"
#include "imaging/ui/qt_image_windows.h"
#include "tests/imaging/tiff_builder.h"
#include "tests/script/script_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace imaginguitest {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string fixture(const std::string& name) {
    return readFile(std::string(IMAGING_FIXTURES) + "/" + name);
}

// A 1-bit image from a P4 file: rows top to bottom, a 1 bit black.
struct Bilevel {
    int width = 0;
    int height = 0;
    std::string rows;

    bool black(int x, int y) const {
        const auto at = static_cast<size_t>(y * ((width + 7) / 8) + x / 8);
        return (static_cast<uint8_t>(rows[at]) & (0x80 >> (x % 8))) != 0;
    }
};

inline Bilevel readPbm(const std::string& bytes) {
    Bilevel image;
    size_t at = 2;  // after "P4"
    auto number = [&] {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
            ++at;
        int value = 0;
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])))
            value = value * 10 + (bytes[at++] - '0');
        return value;
    };
    image.width = number();
    image.height = number();
    image.rows = bytes.substr(at + 1);
    return image;
}

// The 320 x 64 test pattern coded as CCITT Group 3 (one-dimensional), as a big-endian TIFF of one
// strip. With a `micr` text, the directory has the MICR tag (65002) for it; the text's last byte
// is its terminator.
inline imagingtest::TiffBuilder patternTiff(const std::string& micr = {}) {
    imagingtest::TiffBuilder tiff;
    const std::string strip = fixture("pattern_g3_1d.bin");
    const uint32_t offset = tiff.add(strip);
    std::vector<imagingtest::Entry> entries =
        imagingtest::imageEntries(320, 64, offset, static_cast<uint32_t>(strip.size()), 3);
    if (!micr.empty())
        entries.push_back({0xFDEA, 2, static_cast<uint32_t>(micr.size()), tiff.add(micr)});
    tiff.addDirectory(entries);
    return tiff;
}

// The grey value of pixel (x, y) of greyTiff's image.
inline int greyAt(int x, int y) { return (3 * x + y) & 0xFF; }

// An uncompressed image of one byte per pixel, `width` x `height`, pixel values greyAt.
inline imagingtest::TiffBuilder greyTiff(int width, int height) {
    std::string strip;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            strip += static_cast<char>(greyAt(x, y));
    imagingtest::TiffBuilder tiff;
    const uint32_t offset = tiff.add(strip);
    tiff.addDirectory(imagingtest::imageEntries(static_cast<uint32_t>(width),
                                                static_cast<uint32_t>(height), offset,
                                                static_cast<uint32_t>(strip.size())));
    return tiff;
}

// Deletes the windows that were closed: what the event loop does once a handler has returned.
inline void deleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The script engine with the image tools and their Qt windows installed, port 1 on, and a
// program folder that holds the blank picture.
class ImageWindowsTest : public ScriptTest {
protected:
    ImageWindowsTest() {
        InstallImageTools();
        setImageWindows(&windows);
        programFolder.write("Blank.bmp", readFile(BLANK_BITMAP));
        addPort(1);
    }
    ~ImageWindowsTest() override { setImageWindows(nullptr); }

    void TearDown() override { deleteClosedWindows(); }

    // Runs a script of one [TIF section holding `line`, then a status line "after".
    void runLine(const std::string& line) {
        ASSERT_TRUE(run(script("run.txt", "[TIF\n" + line + "\n[MES] after\n")));
    }

    void put(const std::string& name, imagingtest::TiffBuilder& tiff) {
        folder.write(name, tiff.bytes());
    }

    testsupport::TempFolder programFolder;
    testsupport::ScopedEnv home{"PELCOR_HOME", programFolder.path()};
    ConsolePicture* consolePicture = nullptr;
    QtImageWindows windows{[this] { return consolePicture; }};
};

} // namespace imaginguitest
