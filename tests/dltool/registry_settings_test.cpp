/*
 * Checks the settings reader against ini files placed under a temporary XDG_CONFIG_HOME.
 * GetRegString reads values from sections named after keys, and RegKeyExists needs only the
 * section. Neither call creates anything, and ShowDebugSettings lists the per-user values.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dltool/registry_settings.h"
#include "tests/dltool/dl_state_fixture.h"

namespace {

class RegistrySettingsTest : public dltest::DownloadToolTest {
protected:
    void writeMachine(const std::string& content) { config.write("tarvik/machine.ini", content); }

    testsupport::TempFolder config;
    // Declared after config, so the variable points at a folder that already exists.
    testsupport::ScopedEnv configVariable{"XDG_CONFIG_HOME", config.path()};
};

TEST_F(RegistrySettingsTest, ReadsValuesBelowTheMachineSoftwareKey) {
    writeMachine("[Software\\OSTRA\\Varnel\\Utility]\r\n"
                 "KELVORID=Line 7\r\n"
                 "KELVORFile=\r\n"
                 "Settings=f9z\r\n"
                 "[Software\\OSTRA\\Varnel\\Misc]\r\n"
                 "CName=Maker\r\n");
    struct Case {
        int16_t root;
        const char* key;
        const char* value;
        std::string expected;
    };
    // Root 1 reads the machine file. A missing value, section or root gives the marker F9z.
    const Case cases[] = {
        {1, kUtilityKey, "KELVORID", "Line 7"},
        {1, kUtilityKey, "KELVORFile", ""},         // empty, not missing
        {1, kUtilityKey, "Settings", "f9z"},        // only the exact marker means missing
        {1, kUtilityKey, "KELVORMode", "F9z"},
        {1, kMiscKey, "CName", "Maker"},
        {1, kMiscKey, "PName", "F9z"},
        {1, "OSTRA\\Varnel\\Absent", "CName", "F9z"},
        {2, kUtilityKey, "KELVORID", "F9z"},        // no other root has a hive
        {0, kMiscKey, "CName", "F9z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetRegString(c.root, c.key, c.value), c.expected) << c.root << " " << c.key << " " << c.value;
}

TEST_F(RegistrySettingsTest, FindsTheFilterDriverKey) {
    EXPECT_FALSE(RegKeyExists(kMachineSettingsRoot, kFilterDriverKey));
    // The section alone, with no values in it, makes the key exist, while root 2 still finds
    // nothing.
    writeMachine("[Software\\VRN\\VRN FILTERDRIVER]\r\n");
    EXPECT_TRUE(RegKeyExists(kMachineSettingsRoot, kFilterDriverKey));
    EXPECT_FALSE(RegKeyExists(2, kFilterDriverKey));
}

TEST_F(RegistrySettingsTest, ReadingMissingKeysCreatesNothing) {
    GetRegString(kMachineSettingsRoot, "OSTRA\\Varnel\\New", "KELVORID");
    RegKeyExists(kMachineSettingsRoot, kFilterDriverKey);
    ShowDebugSettings();
    // None of these reads, nor the debug listing, writes a file, so the configuration folder stays
    // empty.
    EXPECT_TRUE(std::filesystem::is_empty(config.path()));
}

TEST_F(RegistrySettingsTest, DebugButtonShowsThePerUserSettings) {
    config.write("tarvik/user-settings.ini", "[Brelat\\Tallyqo\\Utility]\r\n"
                                             "KELVORComm=COM1, ON, 57600, DTR\r\n"
                                             "KELVORStatus=C:\\DLStatus.txt\r\n");
    ShowDebugSettings();
    // The two values are shown with a line of two spaces between them.
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"COM1, ON, 57600, DTR", "  ", "C:\\DLStatus.txt"}));
}

} // namespace
