/*
 * Checks how Paths maps Windows-style paths onto the host file system, finds the program folder
 * and joins path parts. The fixture's devices.ini maps drive C and server fileserver to two
 * temporary folders. The files written there let each case show which existing name a
 * case-insensitive lookup settles on. Expected values are built from TempFolder, so they hold in
 * whatever folder the test runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

using platform::Paths;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

// Swaps every forward slash for a backslash, so a host absolute path can be given in its Windows
// form.
std::string windowsForm(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        home.write("devices.ini", "[Drives]\r\nC=" + drive.path() + "/\r\n\\\\fileserver=" + server.path() + "\r\n");
        drive.write("data/logo.bmp", "lower");
        drive.write("data/Mixed/Name.TXT", "mixed");
        home.write("scripts/run.txt", "script");
        server.write("share/doc.txt", "doc");
    }

    TempFolder home, drive, server;
    ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
};

} // namespace

TEST_F(PathsTest, WindowsPathsFindHostFiles) {
    struct Case {
        std::string windowsPath, baseFolder, expected;
    };
    // Worked cases: a .. above the drive root stays at the root, C: with no separator starts at
    // the drive root, and an empty path gives an empty result rather than the base folder.
    const Case cases[] = {
        // Drive letters through [Drives]; names matched without regard to case when not exact.
        {"C:\\data\\Logo.BMP", "", drive.file("data/logo.bmp")},
        {"c:/DATA/logo.bmp", "", drive.file("data/logo.bmp")},
        {"C:\\data\\mixed\\name.txt", "", drive.file("data/Mixed/Name.TXT")},
        {"C:\\data\\\\.\\logo.bmp", "", drive.file("data/logo.bmp")},
        {"C:\\", "", drive.path()},
        {"C:data\\logo.bmp", "", drive.file("data/logo.bmp")},
        {"C:\\..\\..\\data\\logo.bmp", "", drive.file("data/logo.bmp")},
        // Names that do not exist keep their spelling from the first missing component on.
        {"C:\\DATA\\New.txt", "", drive.file("data/New.txt")},
        {"C:\\Missing\\Sub\\x.TXT", "", drive.file("Missing/Sub/x.TXT")},
        // A letter that is not mapped is dropped.
        {"D:\\data\\x.txt", "", "/data/x.txt"},
        // Absolute paths start at the host's root.
        {windowsForm(drive.path()) + "\\DATA\\LOGO.bmp", "", drive.file("data/logo.bmp")},
        {drive.path() + "/data/Logo.bmp", "", drive.file("data/logo.bmp")},
        // Relative paths start at the base folder, the program folder by default.
        {"scripts\\RUN.TXT", "", home.file("scripts/run.txt")},
        {"Run.txt", home.file("scripts"), home.file("scripts/run.txt")},
        {"..\\SCRIPTS\\run.txt", home.file("data"), home.file("scripts/run.txt")},
        {".\\new.txt", "", home.file("new.txt")},
        // Servers through [Drives], else the server's name as a folder under the root.
        {"\\\\FileServer\\Share\\DOC.txt", "", server.file("share/doc.txt")},
        {"\\\\fileserver", "", server.path()},
        {"\\\\other\\share\\x.txt", "", "/other/share/x.txt"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Paths::toHost(c.windowsPath, c.baseFolder), c.expected) << c.windowsPath;
}

// When several names match regardless of case, the exact spelling is chosen. Otherwise the first
// in byte order wins, and LOGO.BMP sorts before logo.bmp because uppercase letters have lower
// codes.
TEST_F(PathsTest, FoundNameIsTheExactOneWhenSeveralMatch) {
    drive.write("data/LOGO.BMP", "upper");
    EXPECT_EQ(Paths::toHost("C:\\data\\LOGO.BMP"), drive.file("data/LOGO.BMP"));
    EXPECT_EQ(Paths::toHost("C:\\data\\logo.bmp"), drive.file("data/logo.bmp"));
    EXPECT_EQ(Paths::toHost("C:\\data\\Logo.Bmp"), drive.file("data/LOGO.BMP")) << "first in sorted order";
}

TEST(Paths, ProgramFolderFromTheHomeVariableOrTheExecutable) {
    TempFolder folder;
    // Trailing slashes on the variable are dropped. TARVIK_HOME is cleared so that only the
    // program name decides which variable is read.
    ScopedEnv pelcor("PELCOR_HOME", folder.path() + "//");
    ScopedEnv tarvik("TARVIK_HOME", std::nullopt);
    EXPECT_EQ(Paths::programFolder(), folder.path());

    // When the variable is unset, the folder of the running executable is expected, found through
    // the /proc/self/exe link.
    const std::string executableFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    Paths::setProgramName("tarvik");
    EXPECT_EQ(Paths::programFolder(), executableFolder);
    {
        ScopedEnv set("TARVIK_HOME", folder.path());
        EXPECT_EQ(Paths::programFolder(), folder.path());
    }
    {
        ScopedEnv empty("TARVIK_HOME", "");
        // An empty value counts as unset and falls back to the executable's folder.
        EXPECT_EQ(Paths::programFolder(), executableFolder);
    }
    // The program name persists across calls, so it is set back here, and PELCOR_HOME is then read
    // again.
    Paths::setProgramName("pelcor");
    EXPECT_EQ(Paths::programFolder(), folder.path());
}

TEST(Paths, JoinPutsOneSeparatorBetween) {
    // Slashes at the join collapse to one, and an empty side leaves the other side unchanged.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a//", "/b", "/a/b"}, {"/", "b", "/b"},
        {"", "b", "b"},      {"/a", "", "/a"},     {"a", "b/c", "a/b/c"},
    };
    for (const auto& [folder, name, expected] : cases)
        EXPECT_EQ(Paths::join(folder, name), expected) << folder << " + " << name;
}
