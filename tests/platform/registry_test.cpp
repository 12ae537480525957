/*
 * Checks the ini-backed registry. The fixture sets the program name to tarvik and points
 * XDG_CONFIG_HOME at a temporary folder, so each hive resolves to a file in that folder's tarvik
 * directory. The tests write the LocalMachine hive's machine.ini directly, then query values and
 * keys by backslash-separated path. They cover how the store folder is found, case-insensitive
 * matching, key existence through sections below a key, and reads that leave the disk unchanged.
 * The destructor sets the name to pelcor again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

using platform::Registry;
using platform::RegistryHive;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // The program name gives the last folder of every store path these tests expect.
    RegistryTest() { platform::Paths::setProgramName("tarvik"); }
    ~RegistryTest() override { platform::Paths::setProgramName("pelcor"); }

    // Only the LocalMachine hive's file is ever written here, so the user-settings hive has no
    // file.
    void writeMachine(const std::string& content) { config.write("tarvik/machine.ini", content); }

    TempFolder config;
    // Built after config, whose path it needs; members are destroyed in reverse order, so this is
    // released before the folder.
    ScopedEnv configVariable{"XDG_CONFIG_HOME", config.path()};
};

} // namespace

TEST_F(RegistryTest, StoreFolderFollowsTheConfigVariableOrHome) {
    // With an absolute XDG_CONFIG_HOME the store is that folder plus the program name, and each
    // hive is a fixed file name inside it.
    EXPECT_EQ(Registry::storeFolder(), config.path() + "/tarvik");
    EXPECT_EQ(Registry::hiveFile(RegistryHive::LocalMachine), config.path() + "/tarvik/machine.ini");
    EXPECT_EQ(Registry::hiveFile(RegistryHive::UserSettings), config.path() + "/tarvik/user-settings.ini");

    TempFolder home;
    ScopedEnv homeVariable("HOME", home.path());
    {
        ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
        EXPECT_EQ(Registry::storeFolder(), home.path() + "/.config/tarvik");
    }
    // An unset variable falls back to HOME/.config, the same result a relative value gave.
    ScopedEnv unset("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(Registry::storeFolder(), home.path() + "/.config/tarvik");
    // With neither variable usable the folder is empty, and both kinds of read then report nothing
    // found.
    ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_EQ(Registry::storeFolder(), "");
    EXPECT_EQ(Registry::readString(RegistryHive::LocalMachine, "Software\\X", "Y"), std::nullopt);
    EXPECT_FALSE(Registry::keyExists(RegistryHive::LocalMachine, "Software\\X"));
}

TEST_F(RegistryTest, ReadsStringValuesByKeyPathAndName) {
    const std::string longValue(300, 'v');
    // The second Mode line checks that the first occurrence wins. The trailing backslash and lower
    // case in the second header check that section names are matched like key paths.
    writeMachine("[Software\\Maker\\Tool]\r\n"
                 "Mode=MODE, AUTO\r\n"
                 "Empty=\r\n"
                 "Padded=\"  two blanks each side  \"\r\n"
                 "Long=" + longValue + "\r\n"
                 "Mode=second Mode is not read\r\n"
                 "\r\n"
                 "[software\\maker\\other\\]\r\n"
                 "Id=Other\r\n");
    struct Case {
        std::string key, value;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Software\\Maker\\Tool", "Mode", "MODE, AUTO"},
        {"SOFTWARE\\maker\\TOOL", "mode", "MODE, AUTO"},      // names match without regard to case
        {"\\Software\\Maker\\Tool\\", "Mode", "MODE, AUTO"},  // end separators do not count
        {"Software\\Maker\\Tool", "Empty", ""},
        {"Software\\Maker\\Tool", "Padded", "  two blanks each side  "},
        {"Software\\Maker\\Tool", "Long", longValue},         // not cut to the ini buffer
        {"Software\\Maker\\Other", "Id", "Other"},
        {"Software\\Maker\\Tool", "Missing", std::nullopt},
        {"Software\\Maker", "Mode", std::nullopt},            // values do not show through to the parent
        {"Software\\Maker\\Absent", "Mode", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Registry::readString(RegistryHive::LocalMachine, c.key, c.value), c.expected)
            << c.key << " " << c.value;
    // The user-settings hive has no file, so the same key and name find nothing there.
    EXPECT_EQ(Registry::readString(RegistryHive::UserSettings, "Software\\Maker\\Tool", "Mode"), std::nullopt);
}

TEST_F(RegistryTest, KeyExistsForItsSectionOrOneBelowIt) {
    // One deep section and one section with no values; the shorter paths below must be found as
    // ancestors of the deep one.
    writeMachine("[Software\\VRN\\VRN FILTERDRIVER\\Settings]\r\nA=1\r\n[Software\\Empty]\r\n");
    struct Case {
        const char* key;
        bool exists;
    };
    const Case cases[] = {
        {"Software\\VRN\\VRN FILTERDRIVER\\Settings", true},
        {"software\\vrn\\vrn filterdriver", true},  // a key below it exists
        {"Software\\VRN", true},
        {"Software\\Empty", true},                  // a key without values
        {"Software\\VR", false},                    // a prefix of a name is not a parent
        {"Software\\VRN\\VRN FILTER", false},
        {"Software\\Absent", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Registry::keyExists(RegistryHive::LocalMachine, c.key), c.exists) << c.key;
}

// Before any file exists, reads against both hives must not create the tarvik folder or a hive
// file.
TEST_F(RegistryTest, ReadsNeverCreateAnything) {
    namespace fs = std::filesystem;
    Registry::readString(RegistryHive::LocalMachine, "Software\\Maker\\Tool", "Mode");
    Registry::keyExists(RegistryHive::LocalMachine, "Software\\Maker\\Tool");
    Registry::readString(RegistryHive::UserSettings, "Maker\\Tool\\Utility", "Mode");
    EXPECT_TRUE(fs::is_empty(config.path()));

    writeMachine("[Software\\Maker\\Tool]\r\nMode=1\r\n");
    // The write time is kept so the reads of an absent key and an absent value can be shown not to
    // rewrite the file.
    const auto before = fs::last_write_time(config.file("tarvik/machine.ini"));
    Registry::readString(RegistryHive::LocalMachine, "Software\\Maker\\New", "Mode");
    Registry::readString(RegistryHive::LocalMachine, "Software\\Maker\\Tool", "NewValue");
    EXPECT_EQ(testsupport::TempFolder::read(config.file("tarvik/machine.ini")), "[Software\\Maker\\Tool]\r\nMode=1\r\n");
    EXPECT_EQ(fs::last_write_time(config.file("tarvik/machine.ini")), before);
    // Only machine.ini is in tarvik; no other file appeared.
    EXPECT_EQ(std::distance(fs::directory_iterator(config.file("tarvik")), fs::directory_iterator{}), 1);
}
