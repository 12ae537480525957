/*
 * Reads the [KWPRINTER] section into KwPageSettings and checks the frame, prompt and logo results
 * against the lines shown, for each case in a table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/kw_printer_file.h"
#include "tests/console/kw_fixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST_F(KwTest, PageSettingsComeFromTheSectionInOrderAndTheFirstFaultEndsThem) {
    struct Case {
        std::string section; // the lines of [KWPRINTER]
        bool frameHidden;
        bool promptOn;
        bool logo;
        Lines shown;
    };
    // Settings are read in order, and the first bad line both shows its message and leaves every
    // later key unread. That is why NUMDISP=NONE stops the read before a valid LOGO line.
    const std::vector<Case> cases = {
        {"", false, true, false, {"Invalid line in printer configuration file"}},
        {"USBFRAME=hide\r\nUSBPROMPT=Disabled\r\nNUMDISP=1\r\nLOGO=logo.bmp,1500,3000\r\n",
         true, false, true, {}},
        {"USBFRAME=Hide it\r\nUSBPROMPT=DISABL\r\nNUMDISP=1\r\n", true, true, false,
         {"No Logo File Defined"}},
        {"USBFRAME=NONE\r\nUSBPROMPT=NONE\r\nNUMDISP=NONE\r\nLOGO=logo.bmp,1,1\r\n", false, true,
         false, {"Invalid line in printer configuration file"}},
        {"NUMDISP=2\r\nLOGO=,\r\n", false, true, false,
         {"Missing or Invalid Logo file name in configuration file"}},
        {"NUMDISP=2\r\nLOGO=logo.bmp\r\n", false, true, false,
         {"Missing or Invalid Logo height in configuration file"}},
        {"NUMDISP=2\r\nLOGO=logo.bmp, 100\r\n", false, true, false,
         {"Missing or Invalid Logo width in configuration file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        writeSuPrinters("[KWPRINTER]\r\n" + c.section);
        lines.clear();
        const KwPageSettings settings = ReadKwPageSettings(kKwPrinterSection, pageLine());
        EXPECT_EQ(settings.usbFrameHidden, c.frameHidden);
        EXPECT_EQ(settings.usbPromptOn, c.promptOn);
        EXPECT_EQ(settings.logo.has_value(), c.logo);
        EXPECT_EQ(lines, c.shown);
    }
    // Only the leading number of each size field counts, so "3000x" gives 3000, and 1500.4 keeps
    // its fraction.
    writeSuPrinters("[KWPRINTER]\r\nNUMDISP=1\r\nLOGO=art\\logo.bmp, 1500.4, 3000x\r\n");
    const KwPageSettings settings = ReadKwPageSettings(kKwPrinterSection, pageLine());
    ASSERT_TRUE(settings.logo);
    EXPECT_EQ(settings.logo->file, "art\\logo.bmp");
    EXPECT_DOUBLE_EQ(settings.logo->heightTwips, 1500.4);
    EXPECT_DOUBLE_EQ(settings.logo->widthTwips, 3000);
}

} // namespace
