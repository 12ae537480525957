/*
 * Tests Startup, which reads Startup.ini from the fixture's program folder, and
 * SaveCommConfiguration, which writes the port table back into it, along with the iniNumber and
 * iniField helpers. [Communication] keys become table lines in a fixed order, COM, LPT, USB, TCP
 * then SECONDARY, whatever their order in the file; missing or unknown fields get defaults, and
 * unusable TCP or server lines are refused with a reason in StartupRefusals. [OTHER] keys set
 * globals such as MaxPorts and FlashSectors. Saving replaces only the [Communication] section and
 * leaves the file untouched when a line would not read back as written.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "portmgr/ini_values.h"
#include "portmgr/port_table.h"
#include "portmgr/startup_ini.h"
#include "tests/portmgr/port_table_fixture.h"
#include "tests/support/scoped_env.h"

namespace {

// Holds every kind of port line; USBADAPTOR2 and AUTOMODE are NONE, which the reader treats as
// unset.
const char* const kExample =
    "[Communication]\n"
    "COM1=115200, DTR, ON\n"
    "COM3=9600, XON, OFF\n"
    "LPT1=OFF\n"
    "USB=PRINTER CLASS, OFF\n"
    "TCP=127.0.0.20, 9100, OFF\n"
    "SECONDARY=SERVER, 127.0.0.5, 9000, OFF\n"
    "\n"
    "[OTHER]\n"
    "FORM=UTILITY\n"
    "MAXPORTS=6\n"
    "USBADAPTOR1=COM3\n"
    "USBADAPTOR2=NONE\n"
    "FLASHSECTORS=999\n"
    "LOADERRAM=250\n"
    "AUTOMODE=NONE\n";

// Each key is put before its value, except SECONDARY, whose value begins with its own first field.
const std::vector<std::string> kExampleLines = {
    "COM1, 115200, DTR, ON", "COM3, 9600, XON, OFF",       "LPT1, OFF",
    "USB, PRINTER CLASS, OFF", "TCP, 127.0.0.20, 9100, OFF", "SERVER, 127.0.0.5, 9000, OFF"};

} // namespace

class StartupIniTest : public PortTableTest {
protected:
    // Runs Startup and returns only the first NumPorts lines, so entries past the count are not
    // compared.
    std::vector<std::string> readTable() {
        EXPECT_TRUE(Startup());
        return {PortCfg.lines().begin(), PortCfg.lines().begin() + NumPorts};
    }
};

TEST_F(StartupIniTest, ReadsTheExampleFile) {
    writeStartupIni(kExample);
    EXPECT_EQ(readTable(), kExampleLines);
    // MAXPORTS=6 is taken, and NONE leaves the second adaptor and automatic mode unset.
    EXPECT_EQ(NumPorts, 6);
    EXPECT_EQ(MaxPorts, 6);
    EXPECT_EQ(UsbAdaptor1, "COM3");
    EXPECT_EQ(UsbAdaptor2, "");
    EXPECT_EQ(FlashSectors, 999);
    EXPECT_EQ(LoaderRam, 250);
    EXPECT_EQ(FormType, "UTILITY");
    EXPECT_FALSE(AutoMode);
    EXPECT_EQ(AutoModeText, "");
    // COM1 and COM3 are held at indexes 0 and 2.
    EXPECT_EQ(ComSettings[0].Baud, "115200");
    EXPECT_EQ(ComSettings[0].Flow, "DTR");
    EXPECT_EQ(ComSettings[0].State, "ON");
    EXPECT_EQ(ComSettings[2].Baud, "9600");
    EXPECT_EQ(ComSettings[2].Flow, "XON");
    EXPECT_EQ(ComSettings[2].State, "OFF");
    EXPECT_EQ(TcpAddr, "127.0.0.20");
    EXPECT_EQ(TcpPort, "9100");
}

TEST_F(StartupIniTest, PortLinesFallBackToTheirDefaults) {
    struct Case {
        std::string communication; // the keys of [Communication]
        std::vector<std::string> lines;
    };
    // A baud the reader does not take, such as 4800 or "9600 " with its blank, becomes 115200, a
    // missing state becomes OFF, and flow and state are written in capitals. NONE in any case, or
    // an empty value, leaves no line. USB keeps NATIVE or PRINTER CLASS as typed and turns other
    // types into NATIVE. A TCP line without a port number gets 9001, and a lone ON after the
    // address counts as its state. SECONDARY needs a full server line, which is then kept exactly
    // as written.
    const Case cases[] = {
        {"COM1=4800, dtr, on", {"COM1, 115200, DTR, ON"}},
        {"COM2=9600, xon, ON", {"COM2, 9600, XON, ON"}},
        {"COM4=9600 , XON", {"COM4, 115200, XON, OFF"}},
        {"COM1=none", {}},
        {"COM1=", {}},
        {"COM1=NoNe", {}},
        {"LPT2=on", {"LPT2, ON"}},
        {"LPT3=maybe", {"LPT3, OFF"}},
        {"USB=Native, ON", {"USB, Native, ON"}},
        {"USB=printer class, on", {"USB, printer class, ON"}},
        {"USB=serial, ON", {"USB, NATIVE, ON"}},
        {"TCP=127.0.0.20", {"TCP, 127.0.0.20, 9001, OFF"}},
        {"TCP=127.0.0.20, ON", {"TCP, 127.0.0.20, 9001, ON"}},
        {"TCP=127.0.0.20, 9000, ON", {"TCP, 127.0.0.20, 9000, ON"}},
        {"TCP=127.0.0.20, off, on", {"TCP, 127.0.0.20, 9001, ON"}},
        {"SECONDARY=ABCD", {}},
        {"SECONDARY=server, 127.0.0.5, 9000, on", {"server, 127.0.0.5, 9000, on"}},
        {"TCP=127.0.0.1, ON\nLPT1=ON\nCOM3=9600, DTR, OFF",
         {"COM3, 9600, DTR, OFF", "LPT1, ON", "TCP, 127.0.0.1, 9001, ON"}},
    };
    for (const auto& c : cases) {
        // Each round rewrites the whole file, so only this case's keys are read.
        writeStartupIni("[Communication]\n" + c.communication + "\n");
        EXPECT_EQ(readTable(), c.lines) << c.communication;
    }
}

TEST_F(StartupIniTest, ATcpOrServerLineThatCannotBeAPortIsLeftOutAndSaysWhy) {
    const std::string tcpRefused = "Startup.ini TCP line left out. Invalid TCP port ";
    const std::string serverRefused = "Startup.ini SECONDARY line left out. Invalid TCP port ";
    const std::string range = ": use a number from 1 to 65535";
    struct Case {
        std::string communication;
        std::vector<std::string> lines;
        std::vector<std::string> refusals;
    };
    // Ports 1 to 65535 are taken, including 515 and 10001, while 0, 70000, 99999 and "91x" are
    // refused with the text quoted; a SECONDARY value in double quotes is read without them.
    const Case cases[] = {
        {"TCP=127.0.0.1, 515, ON", {"TCP, 127.0.0.1, 515, ON"}, {}},
        {"TCP=127.0.0.1, 10001, ON", {"TCP, 127.0.0.1, 10001, ON"}, {}},
        {"TCP=127.0.0.1, 65535", {"TCP, 127.0.0.1, 65535, OFF"}, {}},
        {"TCP=127.0.0.1, 0, ON\nLPT1=ON", {"LPT1, ON"}, {tcpRefused + "\"0\"" + range}},
        {"TCP=127.0.0.1, 70000, ON", {}, {tcpRefused + "\"70000\"" + range}},
        {"TCP=127.0.0.1, 91x, ON", {}, {tcpRefused + "\"91x\"" + range}},
        {"SECONDARY=SERVER, 127.0.0.5, 70000, ON", {}, {serverRefused + "\"70000\"" + range}},
        // A SECONDARY value that is no server line would be saved under a key of its own.
        {"SECONDARY=COM1, 127.0.0.5, 9000, ON", {}, {"Startup.ini SECONDARY line left out. Not a server line"}},
        {"SECONDARY=\"SERVER, 127.0.0.5, 9000, ON\"", {"SERVER, 127.0.0.5, 9000, ON"}, {}},
        // Every refused line is named, in table order.
        {"SECONDARY=SERVER, 127.0.0.5, 0, ON\nTCP=127.0.0.1, 99999, ON\nCOM1=9600, DTR, ON",
         {"COM1, 9600, DTR, ON"},
         {tcpRefused + "\"99999\"" + range, serverRefused + "\"0\"" + range}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.communication);
        // A marker value, so a refused client line can be seen to clear the address.
        TcpAddr = "before";
        writeStartupIni("[Communication]\n" + c.communication + "\n");
        EXPECT_EQ(readTable(), c.lines);
        EXPECT_EQ(StartupRefusals, c.refusals);
        // rfind from position 0 checks that the case begins with TCP.
        if (!c.refusals.empty() && c.communication.rfind("TCP", 0) == 0) {
            EXPECT_EQ(TcpAddr, ""); // a refused client line sets no address
        }
    }
    // A later read that takes every line leaves no refusal behind.
    writeStartupIni("[Communication]\nLPT1=ON\n");
    // Refusals left by the earlier reads must be cleared by this one.
    readTable();
    EXPECT_TRUE(StartupRefusals.empty());
}

TEST_F(StartupIniTest, TcpAddressAndPortAreKeptBesideTheLine) {
    writeStartupIni("[Communication]\nTCP=127.0.0.9, 9123, ON\n");
    readTable();
    EXPECT_EQ(TcpAddr, "127.0.0.9");
    EXPECT_EQ(TcpPort, "9123");
    // A file with no TCP line leaves TcpAddr empty rather than keeping the earlier address.
    writeStartupIni("[Communication]\nCOM1=9600\n");
    readTable();
    EXPECT_EQ(TcpAddr, "");
}

TEST_F(StartupIniTest, OptionsTakeTheirValuesOrDefaults) {
    struct Case {
        std::string other; // the keys of [OTHER]
        int16_t maxPorts, flashSectors, loaderRam;
    };
    // MAXPORTS 9 comes back as 6, and fractions round half to even, so 2.5 gives 2 and 3.5 gives
    // 4. Text with no leading number gives 0, while NONE or a value outside the 16-bit range
    // leaves the default 1. FLASHSECTORS and LOADERRAM fall back to 999 and 250 the same way, take
    // the number before trailing text such as "kB", and read only the first field, so "1e3, 5"
    // gives 1000.
    const Case cases[] = {
        {"MAXPORTS=9", 6, 999, 250},
        {"MAXPORTS=0", 0, 999, 250},
        {"MAXPORTS=2.5", 2, 999, 250},
        {"MAXPORTS=3.5", 4, 999, 250},
        {"MAXPORTS=-2", -2, 999, 250},
        {"MAXPORTS=two", 0, 999, 250},
        {"MAXPORTS=none", 1, 999, 250},
        // A number that does not fit counts as not set, and the keys after it are still read.
        {"MAXPORTS=40000\nFLASHSECTORS=12\nLOADERRAM=300 kB", 1, 12, 300},
        {"FLASHSECTORS=99999\nLOADERRAM=-40000", 1, 999, 250},
        {"FLASHSECTORS=1e3, 5", 1, 1000, 250},
    };
    for (const auto& c : cases) {
        writeStartupIni("[OTHER]\n" + c.other + "\n");
        ASSERT_TRUE(Startup());
        EXPECT_EQ(MaxPorts, c.maxPorts) << c.other;
        EXPECT_EQ(FlashSectors, c.flashSectors) << c.other;
        EXPECT_EQ(LoaderRam, c.loaderRam) << c.other;
    }

    // FORM and the adaptor names are cut at their first comma and put in capitals, while AUTOMODE
    // keeps its whole value as typed and turns automatic mode on.
    writeStartupIni("[OTHER]\nFORM=kw, x\nUSBADAPTOR1=com4, y\nUSBADAPTOR2=com5\n"
                    "AUTOMODE=demo.txt, fast\n");
    ASSERT_TRUE(Startup());
    EXPECT_EQ(FormType, "KW");
    EXPECT_EQ(UsbAdaptor1, "COM4");
    EXPECT_EQ(UsbAdaptor2, "COM5");
    EXPECT_TRUE(AutoMode);
    EXPECT_EQ(AutoModeText, "demo.txt, fast");
}

TEST_F(StartupIniTest, AMissingFileGivesAnEmptyTableAndDefaults) {
    writeStartupIni("[Communication]\nCOM1=9600\n[OTHER]\nMAXPORTS=4\nAUTOMODE=x.txt\n");
    // A first read sets values other than the defaults, so the read after the file is removed
    // shows them all reset.
    ASSERT_TRUE(Startup());
    std::remove(folder.file("Startup.ini").c_str());

    EXPECT_EQ(readTable(), std::vector<std::string>{});
    EXPECT_EQ(NumPorts, 0);
    EXPECT_EQ(MaxPorts, 1);
    EXPECT_EQ(FlashSectors, 999);
    EXPECT_EQ(LoaderRam, 250);
    EXPECT_EQ(FormType, "UTILITY");
    EXPECT_EQ(UsbAdaptor1, "");
    EXPECT_FALSE(AutoMode);
    EXPECT_EQ(AutoModeText, "");
}

// Leading blanks are skipped and reading stops at the first character that cannot continue a
// number; no digits gives 0. Rounding is half to even after any exponent, so "1.5" and "2.5" both
// give 2, and "1e" reads as 1. A result outside the 16-bit range gives no value, including
// "32767.5", which rounds to 32768.
TEST(IniNumber, ReadsTheLeadingNumberRoundedHalfToEven) {
    const std::pair<std::string, std::optional<int16_t>> cases[] = {
        {"7", 7},          {"  7x", 7},      {"", 0},           {"x7", 0},        {"-", 0},
        {".5", 0},         {"1.5", 2},       {"2.5", 2},        {"-2.5", -2},     {"1e3", 1000},
        {"1e", 1},         {"32767", 32767}, {"-32768", -32768}, {"32767.5", std::nullopt},
        {"32768", std::nullopt}, {"1e10", std::nullopt}, {"99999999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(iniNumber(text), expected) << text;
}

// Fields count from 1; leading blanks are dropped but trailing ones kept, as in "DTR ", and a
// field past the end or between two commas is empty.
TEST(IniField, SplitsAtCommasAndDropsLeadingBlanks) {
    EXPECT_EQ(iniField("115200,  DTR , ON", 1), "115200");
    EXPECT_EQ(iniField("115200,  DTR , ON", 2), "DTR ");
    EXPECT_EQ(iniField("115200,  DTR , ON", 3), "ON");
    EXPECT_EQ(iniField("115200,  DTR , ON", 4), "");
    EXPECT_EQ(iniField("a,,c", 2), "");
    EXPECT_EQ(iniField("   ", 1), "");
}

class SaveCommTest : public PortTableTest {};

// The old COM9 line goes, the new lines are written in table order with CRLF endings, and the
// comment above and the [OTHER] section stay byte for byte, including the blank line before it.
TEST_F(SaveCommTest, SavedTableReadsBackAndLeavesTheRestOfTheFileAlone) {
    const std::string head = "; printer utility settings\r\n";
    const std::string other = "[OTHER]\r\n; options\r\nFORM=UTILITY\r\nMAXPORTS=6\r\nUSBADAPTOR1=COM3\r\n";
    const std::string path = writeStartupIni(head + "[Communication]\r\nCOM9=9600, DTR, ON\r\n\r\n" + other);
    setTable(kExampleLines);

    SaveCommConfiguration();
    EXPECT_EQ(SaveErrText, "");
    EXPECT_EQ(testsupport::TempFolder::read(path),
              head +
                  "[Communication]\r\n"
                  "COM1=115200, DTR, ON\r\n"
                  "COM3=9600, XON, OFF\r\n"
                  "LPT1=OFF\r\n"
                  "USB=PRINTER CLASS, OFF\r\n"
                  "TCP=127.0.0.20, 9100, OFF\r\n"
                  "SECONDARY=SERVER, 127.0.0.5, 9000, OFF\r\n"
                  "\r\n" +
                  other);

    resetPortTable();
    // COM3's baud and flow are set before the read back.
    ComSettings[2].Baud = "9600";
    ComSettings[2].Flow = "XON";
    ASSERT_TRUE(Startup());
    // Every stored line is compared, not only the first NumPorts, so the read back holds nothing
    // past the six lines.
    EXPECT_EQ(std::vector<std::string>(PortCfg.lines().begin(), PortCfg.lines().end()), kExampleLines);
    EXPECT_EQ(NumPorts, 6);
}

TEST_F(SaveCommTest, ALaterLineWithTheSameKeyReplacesTheValueInItsPlace) {
    const std::string path = writeStartupIni("");
    // Lowercase "server" still saves under SECONDARY, and the later SERVER line replaces that
    // value where the first put it; the empty file gets a new section.
    setTable({"server, 127.0.0.5, 9000, ON", "COM1, 9600, DTR, OFF", "SERVER, 127.0.0.6, 9001, OFF"});
    SaveCommConfiguration();
    EXPECT_EQ(SaveErrText, "");
    EXPECT_EQ(testsupport::TempFolder::read(path),
              "[Communication]\r\nSECONDARY=SERVER, 127.0.0.6, 9001, OFF\r\nCOM1=9600, DTR, OFF\r\n");
}

TEST_F(SaveCommTest, AFailedSaveLeavesTheFileAsItWas) {
    const std::string original = "[Communication]\r\nCOM1=115200, DTR, ON\r\n[OTHER]\r\nMAXPORTS=2\r\n";
    const std::string path = writeStartupIni(original);
    struct Case {
        std::vector<std::string> lines;
        int16_t numPorts;
        std::string error;
    };
    // The same file is checked after every case, so each failed save must leave it untouched. A
    // line without a state, a count larger than the table, an overlong value and a value holding a
    // quote are all refused; the TCP value is 140 letters plus ", 9001, ON", 150 characters.
    const Case cases[] = {
        {{"COM2, 9600, XON, ON", "LPT1"}, 2, "Internal Err.  Missing parameter"},
        {{"COM2, 9600, XON, ON"}, 2, "modConfig, SaveCommConfiguration Error 9 Subscript out of range"},
        // Values the reader would give back cut at 149 characters or unquoted.
        {{"COM2, 9600, XON, ON", "TCP, " + std::string(140, 'a') + ", 9001, ON"}, 2,
         "Error saving comm configuration: the TCP line would not read back as saved"},
        {{"COM1, '9600, DTR, ON'"}, 1,
         "Error saving comm configuration: the COM1 line would not read back as saved"},
    };
    for (const auto& c : cases) {
        PortCfg.assign(c.lines);
        NumPorts = c.numPorts;
        SaveCommConfiguration();
        EXPECT_EQ(SaveErrText, c.error);
        EXPECT_EQ(testsupport::TempFolder::read(path), original);
    }
}

TEST_F(SaveCommTest, AFileThatCannotBeWrittenIsReported) {
    // PELCOR_HOME points at a folder that was never created, so the file cannot be written.
    testsupport::ScopedEnv missing("PELCOR_HOME", folder.file("nofolder"));
    setTable({"COM1, 9600, DTR, OFF"});
    SaveCommConfiguration();
    EXPECT_EQ(SaveErrText, "Error saving comm configuration");

    // An empty table fails the same way, and the earlier SaveErrText is replaced rather than kept.
    setTable({});
    SaveErrText = "old";
    SaveCommConfiguration();
    EXPECT_EQ(SaveErrText, "Error saving comm configuration");
}
