/*
 * Checks that SetDefaultConfiguration sets the tool's starting settings and overwrites whatever
 * values were set before it.
 */
#include <gtest/gtest.h>

#include "dltool/setup_defaults.h"
#include "tests/dltool/dl_state_fixture.h"

namespace {

using DefaultsTest = dltest::DownloadToolTest;

TEST_F(DefaultsTest, DefaultsAreTheConfiguredStartingValues) {
    SetDefaultConfiguration();

    EXPECT_EQ(PortSetting, "USB, PRINTER CLASS, ON");
    EXPECT_TRUE(PortOn);
    EXPECT_EQ(BaudRate, "115200");
    EXPECT_EQ(FlowControl, "DTR");
    EXPECT_EQ(ConnectionMode, "DIRECT");
    EXPECT_EQ(CompanyName, "VRN");
    EXPECT_EQ(PrinterModel, "");
    // The status file path joins the program folder and the file name with a backslash.
    EXPECT_EQ(StatusFile, home.path() + "\\DLStatus.txt");
    EXPECT_TRUE(StatusRecordOn);
    EXPECT_EQ(DeleteAfterRun, "False");
    EXPECT_EQ(DownloadID, "IdAll");
    EXPECT_TRUE(ManualMode);
    EXPECT_EQ(TimeoutPeriod, 25000);
    // The script, logo, flash and boot folders all default to the program folder.
    for (const std::string* folder : {&ScriptDir, &LogoDir, &FlashDir, &BootDir})
        EXPECT_EQ(*folder, home.path());
}

TEST_F(DefaultsTest, DefaultsOverwriteWhatWasSetBefore) {
    PortSetting = "Com3";
    ManualMode = false;
    StatusRecordOn = false;
    PrinterModel = "M420";
    ScriptDir = "C:\\elsewhere";

    SetDefaultConfiguration();

    EXPECT_EQ(PortSetting, "USB, PRINTER CLASS, ON");
    EXPECT_TRUE(ManualMode);
    EXPECT_TRUE(StatusRecordOn);
    EXPECT_EQ(PrinterModel, "");
    EXPECT_EQ(ScriptDir, home.path());
}

} // namespace
