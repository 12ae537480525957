/*
 * Checks the download tool's OPOS entry points. Several return fixed results and show nothing, the
 * ESC command shows fixed bold and cut sequences, and LoadLogoBitmap runs with and without the
 * test logo library beside the program. Cases clear the status list first, so only their own lines
 * are compared.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dltool/opos.h"
#include "dltool/setup_defaults.h"
#include "tests/dltool/dl_state_fixture.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int16_t kBitmapKind = 2;
constexpr int16_t kLogoKind = 3;

class OposTest : public dltest::DownloadToolTest {
protected:
    // Puts the test logo library beside the program, where the tool looks first.
    void installLogoLibrary() {
        // copy_file throws if the target already exists, so each test installs the library only
        // once.
        std::filesystem::copy_file(FAKE_LOGO_LIBRARY, home.file("libPictovar.so"));
    }
};

TEST_F(OposTest, FixedResults) {
    EXPECT_FALSE(OpenOPOS());
    EXPECT_EQ(GetOPOSState(), 0);
    EXPECT_FALSE(TestOPOSClosed());
    EXPECT_TRUE(OPOSAvailable());
    CloseOPOSIfNotBusy();
    PrintOPOSLine("text");
    EXPECT_TRUE(statusLines().empty());
}

TEST_F(OposTest, EscShowsTheBoldAndCutSequences) {
    const std::string bold = "\x1B|bCWenlock\n";
    // The command word matches in any letter case. It shows the bold line twice and then the cut
    // line.
    for (const char* word : {"ESC", "esc", "Esc"}) {
        mainWindow.status.items.clear();
        ProcessOPOSCommand(word);
        EXPECT_EQ(statusLines(), (Lines{bold, bold, "\x1B|100P"})) << word;
    }
    // Pins the bold line to its exact bytes, ending in a line feed.
    EXPECT_EQ(bold, std::string("\x1B\x7C\x62\x43") + "Wenlock\x0A");

    mainWindow.status.items.clear();
    // Other words, ESC followed by more text, and an empty line all show nothing and leave Abort
    // clear.
    for (const char* word : {"CUT", "BOLD", "ESC 'comment", "PAPER", ""})
        ProcessOPOSCommand(word);
    EXPECT_TRUE(statusLines().empty());
    EXPECT_FALSE(Abort);
}

TEST_F(OposTest, LogoDownloadWithoutTheLogoLibraryFails) {
    const std::string logo = home.write("logo.lgo", "logo");
    EXPECT_FALSE(LoadLogoBitmap(kLogoKind, "", logo));
    EXPECT_EQ(statusLines(), (Lines{"53: File not found: Pictovar", "Internal error loading bmp file"}));
}

TEST_F(OposTest, LogoIsConvertedAndTheBitmapDeletedButTheDownloadStillFails) {
    installLogoLibrary();
    struct Case {
        const char* content;
        Lines messages;
    };
    // The logo file's content steers the test library's conversion. Every case still returns
    // false, and only the first shows no message.
    const Case cases[] = {
        {"logo", {}},
        {"fail", {"Error creating temp bmp file"}},
        {"no bitmap", {"53: File not found", "Internal error loading bmp file"}},
    };
    for (const Case& c : cases) {
        mainWindow.status.items.clear();
        EXPECT_FALSE(LoadLogoBitmap(kLogoKind, "", home.write("logo.lgo", c.content))) << c.content;
        EXPECT_EQ(statusLines(), c.messages) << c.content;
        // The temporary bitmap is removed after each case, whether it failed or not.
        EXPECT_FALSE(std::filesystem::exists(home.file("tmp.bmp"))) << c.content;
    }
}

TEST_F(OposTest, OtherKindsConvertNothing) {
    installLogoLibrary();
    EXPECT_FALSE(LoadLogoBitmap(kBitmapKind, "1F", home.write("logo.bmp", "logo")));
    EXPECT_TRUE(statusLines().empty());

    // An invalid hex argument shows its error and sets Abort, while "1F" passes silently.
    EXPECT_FALSE(LoadLogoBitmap(kBitmapKind, "ZZ", home.file("logo.bmp")));
    EXPECT_EQ(statusLines(), (Lines{"Invalid Hex format"}));
    EXPECT_TRUE(Abort);
}

} // namespace
