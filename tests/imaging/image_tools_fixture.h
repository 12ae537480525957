#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_state/port_state.h"
#include "imaging/image_windows.h"
#include "imaging/tiff_state.h"
#include "platform/runtime_error.h"
#include "tests/imaging/tiff_builder.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_status_list.h"
#include "tests/support/temp_folder.h"

namespace imagingtest {

// Records what the image tools asked of their windows.
class FakeImageWindows : public ImageWindows {
public:
    FakeImageWindows() { setImageWindows(this); }
    ~FakeImageWindows() override { setImageWindows(nullptr); }

    void showInConsole(const std::string& blankBitmap, const std::string& bitmap) override {
        failIfAsked();
        calls.push_back("console " + bitmap);
        blank = blankBitmap;
    }
    void showImage(const ImageWindowLayout& shownLayout, const std::string& blankBitmap,
                   const std::string& bitmap) override {
        failIfAsked();
        calls.push_back("image " + bitmap);
        layout = shownLayout;
        blank = blankBitmap;
    }
    void showMicr(const std::string& text) override { calls.push_back("micr " + text); }
    void hideMicr() override { calls.push_back("hide micr"); }
    void showTags(const std::vector<std::string>& lines) override {
        calls.push_back("tags");
        tagLines = lines;
    }

    // A run-time error that loading a picture raises, such as 53 for a missing Blank.bmp; 0 = none.
    int pictureError = 0;
    std::vector<std::string> calls;
    std::vector<std::string> tagLines;
    ImageWindowLayout layout;
    std::string blank;

private:
    void failIfAsked() const {
        if (pictureError != 0)
            throw platform::RuntimeError(pictureError);
    }
};

// A script on port 1 in a fresh folder, with the console and the windows recorded.
class ImageToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PortRecord[1].ScriptFile = folder.file("script.txt");
        PortWork[1].PortStopFlag = false;
        TiffErrText.clear();
    }

    // Writes a TIFF into the script's folder.
    void put(const std::string& name, TiffBuilder& tiff) { folder.write(name, tiff.bytes()); }
    // A file of the script's folder, "" when missing.
    std::string fileBytes(const std::string& name) const {
        return testsupport::TempFolder::read(folder.file(name));
    }

    testsupport::TempFolder folder;
    testsupport::FakeTime time;
    testsupport::CapturedConsole console;
    FakeImageWindows windows;
};

} // namespace imagingtest
