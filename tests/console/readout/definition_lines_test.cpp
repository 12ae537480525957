#include <gtest/gtest.h>

#include <string>

#include "console/readout/definition_lines.h"
#include "platform/profile_ini.h"
#include "tests/support/temp_folder.h"

namespace {

// Each definition line reads as the ini reader gives it, key by key, from a file that has the
// ways a value can be written, a key twice and a second [NVRAM] section.
TEST(DefinitionLines, ReadEachLineAsTheIniReaderGivesIt) {
    const std::string longLine = "MSG," + std::string(200, 'L');
    testsupport::TempFolder folder;
    const std::string path = folder.write("defs.ini",
                                          "[QZTYPE]\r\nNV1=MSG,Not this section\r\n"
                                          "[nvram]\r\n"
                                          "NumLines=9\r\n"
                                          "  nv1  =   MSG,Padded   \r\n"
                                          "NV2=\"MSG, quoted \"\r\n"
                                          "NV2=MSG,Second of two\r\n"
                                          ";NV3=MSG,Commented out\r\n"
                                          "NV4=" + longLine + "\n"
                                          "NV5\r\n"
                                          "NV6=\r"
                                          "Nv7='MSG,\"x\"'\r\n"
                                          "\r\n[NVRAM]\r\nNV8=MSG,Second section\r\n");
    const platform::ProfileIni ini(path);
    const DefinitionLines lines(ini);
    for (int n = 0; n <= 9; ++n) {
        const std::string key = "NV" + std::to_string(n);
        EXPECT_EQ(lines.line(n), ini.getString("NVRAM", key, "NONE")) << key;
    }
    EXPECT_EQ(lines.line(1), "MSG,Padded");
    EXPECT_EQ(lines.line(4), longLine.substr(0, 149));
    EXPECT_EQ(lines.line(8), "NONE");

    EXPECT_EQ(DefinitionLines(platform::ProfileIni(folder.file("missing.ini"))).line(1), "NONE");
}

} // namespace
