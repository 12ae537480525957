/*
 * Drives ProcessConfigFile over configuration files written to a temporary program folder and
 * checks the globals, window state and status messages that each key leaves behind. A file is
 * divided into sections by headers such as [STA, [DIR and [UTI, and each line is a key followed by
 * comma-separated values. The fixture loads the default configuration, sets three open retries,
 * uses a fake time source and points XDG_CONFIG_HOME at its own folder. That way REGISTRY values
 * come only from the ini file that writeRegistry puts there. Most tests feed one or more lines and
 * compare the results case by case.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dltool/config_files.h"
#include "dltool/file_handler.h"
#include "dltool/setup_defaults.h"
#include "tests/dltool/dl_state_fixture.h"
#include "tests/support/fake_clock.h"

namespace {

using Lines = std::vector<std::string>;

class ConfigFilesTest : public dltest::DownloadToolTest {
protected:
    // Defaults come first so every test starts from the same global values; three retries give a
    // fixed count of retry messages for a file that is missing.
    ConfigFilesTest() {
        SetDefaultConfiguration();
        OpenRetries = 3;
    }

    // Reads `content` as a configuration file named `name` in the program folder.
    void run(const std::string& content, const std::string& name = "cfgDlall.txt") {
        // The path returned by home.write is passed straight to ProcessConfigFile.
        ProcessConfigFile(home.write(name, content));
    }

    // Both sections go into one ini file under the config folder. utility and misc must each end
    // in CRLF so that the next header starts a line of its own.
    void writeRegistry(const std::string& utility, const std::string& misc = "") {
        config.write("tarvik/machine.ini", "[Software\\OSTRA\\Varnel\\Utility]\r\n" + utility +
                                               "[Software\\OSTRA\\Varnel\\Misc]\r\n" + misc);
    }

    testsupport::FakeTime time;
    testsupport::TempFolder config;
    // Declared after config so the folder exists before its path is read; members are built in
    // declaration order.
    testsupport::ScopedEnv configVariable{"XDG_CONFIG_HOME", config.path()};
};

TEST_F(ConfigFilesTest, AppliesTheStartupKeys) {
    // Text after "[STA" on the header line is ignored. The apostrophe comment line and the blank
    // line are skipped, and a line starting with a blank is not read as a key, so the second USB
    // line has no effect.
    run("' download tool settings\r\n"
        "[STA settings of the tool\r\n"
        "USB, native, off\r\n"
        "PTR, Maker, M420\r\n"
        "CONVERSION, anything\r\n"
        "MYID, Line 7\r\n"
        "CONFIGURATION, C:\\extra.txt\r\n"
        "FILE, run.brx\r\n"
        "ACTIVE_PATH, \\scripts\\\r\n"
        "ACTIVE_DRIVE, d\r\n"
        "PRE, pre.brx\r\n"
        "POST, post.brx\r\n"
        "ROOT, e\r\n"
        "STATUS, C:\\logs\\status.txt\r\n"
        "DATA_FILE, c:\\data.txt\r\n"
        "FOREIGN_DRIVE, f\r\n"
        "SKIPLOC, Enable\r\n"
        "USEOPOS, Disable\r\n"
        "\r\n"
        " USB, indented lines are skipped\r\n");
    // The USB line is stored joined and upper-cased, and FOREIGN_DRIVE is upper-cased too, while
    // the other values keep their case. A STATUS path turns the status records on.
    EXPECT_EQ(PortSetting, "USB, NATIVE, OFF");
    EXPECT_EQ(CompanyName, "Maker");
    EXPECT_EQ(PrinterModel, "M420");
    EXPECT_EQ(DownloadID, "Line 7");
    EXPECT_EQ(ConfigFileName, "C:\\extra.txt");
    EXPECT_EQ(CommandFileName, "run.brx");
    EXPECT_EQ(ActivePath, "\\scripts\\");
    EXPECT_EQ(ActiveDrive, "d");
    EXPECT_EQ(PreFile, "pre.brx");
    EXPECT_EQ(PostFile, "post.brx");
    EXPECT_EQ(RootDrive, "e");
    EXPECT_EQ(StatusFile, "C:\\logs\\status.txt");
    EXPECT_TRUE(StatusRecordOn);
    EXPECT_EQ(DataFile, "c:\\data.txt");
    EXPECT_EQ(ForeignDrive, "F");
    EXPECT_TRUE(SkipLocal);
    EXPECT_TRUE(UseOwnPortSettings);
    EXPECT_TRUE(statusLines().empty());
}

TEST_F(ConfigFilesTest, FlagKeysLookAtTheFirstCharacter) {
    struct Case {
        const char* line;
        const bool* flag;
        bool expected;
    };
    // APOSTROPHE and SKIPLOC are on only for a value starting with E or e. For USEOPOS, E or e
    // turns it off, while O and an empty value turn it on.
    const Case cases[] = {
        {"APOSTROPHE, enable", &ApostropheOn, true},
        {"APOSTROPHE, Disable", &ApostropheOn, false},
        {"SKIPLOC, E", &SkipLocal, true},
        {"SKIPLOC, yes", &SkipLocal, false},
        {"USEOPOS, OPOS", &UseOwnPortSettings, true},  // only its first character, O, counts
        {"USEOPOS, Enable", &UseOwnPortSettings, false},
        {"USEOPOS, e", &UseOwnPortSettings, false},
        {"USEOPOS,", &UseOwnPortSettings, true},
    };
    for (const Case& c : cases) {
        // Each flag starts opposite to the expected value, so a passing check shows the line
        // really set it.
        ApostropheOn = SkipLocal = UseOwnPortSettings = !c.expected;
        run(std::string("[STA\r\n") + c.line + "\r\n");
        EXPECT_EQ(*c.flag, c.expected) << c.line;
    }
    EXPECT_TRUE(statusLines().empty());
}

TEST_F(ConfigFilesTest, SerialLinesFeedTheSetupWindowAndKeepTheUsbPort) {
    struct Case {
        const char* line;
        bool portOn;
        const char* baud;
        const char* flow;
        const char* mode;
        std::vector<int> chkOPOS;
        Lines messages;
    };
    // A COM line sets port, baud, flow and mode, writes 1 into chkOPOS for OPOS and 0 for DIRECT,
    // and always switches PortSetting to the printer-class USB setting. Each invalid value adds
    // its own message and leaves the default 115200, DTR, DIRECT or port off; chkOPOS stays
    // untouched when the mode is invalid.
    const Case cases[] = {
        {"COM3, ON, 57600, XON/XOFF, OPOS", true, "57600", "XON/XOFF", "OPOS", {1}, {}},
        {"com1, off, 9600, dtr, direct", false, "9600", "DTR", "DIRECT", {0}, {}},
        {"COM8, On, 19200, DTR", true, "19200", "DTR", "DIRECT", {0}, {}},
        {"COM2, maybe, 14400, RTS, SERIAL", false, "115200", "DTR", "DIRECT", {},
         {"Unknown Comm Cfgr state. S/B On or Off.", "Invalid Baud Rate",
          "Configuration error.  Invalid flow control. ", "Configuration error.  Invalid Comm Type. "}},
    };
    for (const Case& c : cases) {
        mainWindow.status.items.clear();
        setupWindow.chkOPOS.clear();
        // PortSetting is reset each round so that the check below proves the COM line replaced it.
        PortSetting = "USB, NATIVE, OFF";
        run(std::string("[STA\r\n") + c.line + "\r\n");
        EXPECT_EQ(PortOn, c.portOn) << c.line;
        EXPECT_EQ(BaudRate, c.baud) << c.line;
        EXPECT_EQ(FlowControl, c.flow) << c.line;
        EXPECT_EQ(ConnectionMode, c.mode) << c.line;
        EXPECT_EQ(setupWindow.chkOPOS, c.chkOPOS) << c.line;
        EXPECT_EQ(PortSetting, "USB, PRINTER CLASS, ON") << c.line;
        EXPECT_EQ(statusLines(), c.messages) << c.line;
    }
    // COM9 falls through as an unknown startup line, whose text is echoed after the warning.
    run("[STA\r\nCOM9, ON, 9600, DTR\r\n");  // only COM1 to COM8 are serial lines
    EXPECT_EQ(statusLines().back(), "COM9, ON, 9600, DTR");
}

TEST_F(ConfigFilesTest, ModeLines) {
    // The MODE fields are mode, window, buttons, delete flag and retries. AUTO clears ManualMode
    // and reports "Auto Mode", MINIMIZE minimizes, DISABLE disables seven buttons, and DELETE
    // stores the text "True".
    run("[STA\r\nMODE, AUTO, MINIMIZE, DISABLE, DELETE, 5\r\n");
    EXPECT_FALSE(ManualMode);
    EXPECT_TRUE(mainWindow.minimized);
    EXPECT_EQ(mainWindow.disabled, (Lines{"btnSendInput", "btnClearResponse", "btnClearStatus", "btnSetup",
                                          "btnReset", "btnCancel", "btnSend"}));
    EXPECT_EQ(DeleteAfterRun, "True");
    EXPECT_EQ(OpenRetries, 5);
    EXPECT_EQ(statusLines(), (Lines{"Auto Mode"}));

    // The fake window is reset so the Manual line is checked from a clean state.
    mainWindow = {};
    run("[STA\r\nMODE, Manual, Normal, Enable, Keep, 123\r\n");
    EXPECT_TRUE(ManualMode);
    EXPECT_FALSE(mainWindow.minimized);
    EXPECT_TRUE(mainWindow.disabled.empty());
    EXPECT_EQ(DeleteAfterRun, "True");  // nothing clears it again
    EXPECT_EQ(OpenRetries, 12);         // the first two characters

    ManualMode = false;
    // An unknown mode word reports a message and turns ManualMode on.
    run("[STA\r\nMODE, SEMI\r\n");
    EXPECT_TRUE(ManualMode);
    EXPECT_EQ(statusLines(), (Lines{"Unknown Operating Mode.  S/B Auto or Manual"}));
    EXPECT_EQ(OpenRetries, 12);  // an empty sixth field leaves it
}

TEST_F(ConfigFilesTest, ANonNumericRetryCountEndsTheFile) {
    // The retry count x1 throws a type mismatch. ProcessConfigFile reports the error number and
    // text and stops reading, so the MYID line never runs.
    run("[STA\r\nMODE, AUTO, , , , x1\r\nMYID, not read\r\n");
    EXPECT_FALSE(ManualMode);  // applied before the error
    EXPECT_EQ(DownloadID, "IdAll");
    EXPECT_EQ(statusLines(), (Lines{"Auto Mode", "Error Processing Config File: 13: Type mismatch"}));
}

TEST_F(ConfigFilesTest, RegistryValuesReplaceTheWordRegistry) {
    // The word REGISTRY swaps in a stored value: a bare REGISTRY line reads the KELVORComm COM
    // line, MODE reads KELVORMode, and FILE, MYID, STATUS, USEOPOS and SCRIPT read their own keys.
    // PTR reads CName and PName from the Misc section and ignores its own third field.
    writeRegistry("KELVORComm=COM4, ON, 38400, XON/XOFF\r\n"
                  "KELVORMode=MODE, AUTO, , , DEL\r\n"
                  "KELVORFile=C:\\auto.brx\r\n"
                  "KELVORID=\r\n"
                  "StatusFile=C:\\status.txt\r\n"
                  "ScriptDir=C:\\scripts\r\n"
                  "Settings=opos\r\n",
                  "CName=Maker\r\nPName=T88\r\n");
    // MODE and FILE accept the word in lower or mixed case, unlike PTR in PrinterLines.
    run("[STA\r\n"
        "REGISTRY\r\n"
        "MODE, registry\r\n"
        "FILE, Registry\r\n"
        "MYID, REGISTRY\r\n"
        "STATUS, REGISTRY\r\n"
        "PTR, REGISTRY, ignored\r\n"
        "USEOPOS, R\r\n"
        "[DIR\r\n"
        "SCRIPT, REGISTRY\r\n");
    EXPECT_TRUE(PortOn);
    EXPECT_EQ(BaudRate, "38400");
    EXPECT_EQ(FlowControl, "XON/XOFF");
    EXPECT_FALSE(ManualMode);
    EXPECT_EQ(DeleteAfterRun, "True");
    EXPECT_EQ(CommandFileName, "C:\\auto.brx");
    EXPECT_EQ(DownloadID, "");  // an empty value is a value
    EXPECT_EQ(StatusFile, "C:\\status.txt");
    EXPECT_TRUE(StatusRecordOn);
    EXPECT_EQ(CompanyName, "Maker");
    EXPECT_EQ(PrinterModel, "T88");
    EXPECT_FALSE(UseOwnPortSettings);
    EXPECT_EQ(ScriptDir, "C:\\scripts");
    EXPECT_EQ(statusLines(), (Lines{"Auto Mode"}));
}

TEST_F(ConfigFilesTest, MissingRegistryValuesGiveTheirReplacements) {
    // Without an ini file each REGISTRY read reports its own message and uses the replacement
    // noted beside its check; PortOn starts true to show that the replacement turns it off.
    PortOn = true;
    run("[STA\r\n"
        "REGISTRY\r\n"
        "MODE, REGISTRY\r\n"
        "FILE, REGISTRY\r\n"
        "MYID, REGISTRY\r\n"
        "STATUS, REGISTRY\r\n"
        "PTR, REGISTRY\r\n"
        "USEOPOS, Registry\r\n"
        "QOVA, REGISTRY\r\n"
        "[DIR\r\n"
        "SCRIPT, registry\r\n");
    EXPECT_FALSE(PortOn);  // "COM1, OFF, 115200, DTR"
    EXPECT_EQ(BaudRate, "115200");
    EXPECT_TRUE(ManualMode);
    EXPECT_EQ(CommandFileName, "");
    EXPECT_EQ(DownloadID, "DefaultID");
    EXPECT_EQ(StatusFile, "NONE");
    EXPECT_FALSE(StatusRecordOn);
    EXPECT_EQ(CompanyName, "VRN");
    EXPECT_EQ(PrinterModel, "");
    EXPECT_TRUE(UseOwnPortSettings);  // "TLQ"
    EXPECT_FALSE(QovaFileOpen);       // "NONE"
    EXPECT_EQ(ScriptDir, home.path());
    EXPECT_EQ(statusLines(), (Lines{"Unable to get port settings from registry",
                                    "Unable to get Mode settings from registry",
                                    "Unable to get BRX File Name from registry",
                                    "Unable to get Id from registry",
                                    "Unable to get Status File Name from registry",
                                    "Unable to get OPOS setting from registry",
                                    "Unable to get PDA setting from registry",
                                    "Unable to get Script Directory from from registry"}));
    EXPECT_TRUE(std::filesystem::is_empty(config.path()));  // reading wrote nothing
}

TEST_F(ConfigFilesTest, PrinterLines) {
    // Both printer values exist in the registry but are empty.
    writeRegistry("", "CName=\r\nPName=\r\n");
    struct Case {
        const char* line;
        const char* company;
        const char* model;
    };
    const Case cases[] = {
        {"PTR, Maker, M420", "Maker", "M420"},
        {"PTR, registry, M420", "registry", "M420"},  // only the exact upper-case word reads the registry
        {"PTR, REGISTRY, M420", "VRN", ""},           // empty registry values give the defaults
        {"PTR", "", ""},
    };
    for (const Case& c : cases) {
        run(std::string("[STA\r\n") + c.line + "\r\n");
        EXPECT_EQ(CompanyName, c.company) << c.line;
        EXPECT_EQ(PrinterModel, c.model) << c.line;
    }
}

TEST_F(ConfigFilesTest, StatusLinesSwitchTheRecordsOnOrOff) {
    // Records are on for any STATUS value except NONE, in any case.
    const std::pair<const char*, bool> cases[] = {
        {"STATUS, none", false},
        {"STATUS, C:\\status.txt", true},
        {"STATUS, NONE", false},
        {"STATUS, REGISTRY", false},  // no registry value: "NONE" after the message
    };
    for (const auto& [line, on] : cases) {
        run(std::string("[STA\r\n") + line + "\r\n");
        EXPECT_EQ(StatusRecordOn, on) << line;
    }
}

TEST_F(ConfigFilesTest, PathTakesTheFirstCommandFileOfTheFolder) {
    // Only the two .brx files qualify, and a.brx is taken before b.BRX. PATH adds a backslash
    // after the folder, giving a mixed separator.
    home.write("jobs/b.BRX", "");
    home.write("jobs/a.brx", "");
    home.write("jobs/0.txt", "");
    run("[STA\r\nPATH, " + home.path() + "/jobs\r\n");
    EXPECT_EQ(FilePath, home.path() + "/jobs\\");
    EXPECT_EQ(CommandFileName, home.path() + "/jobs\\a.brx");

    // When the folder has no command file, CommandFileName is left as the folder path; a path
    // already ending in a backslash gets none added.
    run("[STA\r\nPATH, " + home.path() + "\\none\\\r\n");
    EXPECT_EQ(FilePath, home.path() + "\\none\\");
    EXPECT_EQ(CommandFileName, FilePath);
}

TEST_F(ConfigFilesTest, DirectoryLines) {
    // Directory keys match in any case, as "logo" shows; an unknown key warns and then echoes the
    // line.
    run("[DIR\r\n"
        "SCRIPT, C:\\scripts\r\n"
        "logo, C:\\logos\r\n"
        "FLASH, C:\\flash\r\n"
        "BOOT, C:\\boot\r\n"
        "FONT, C:\\fonts\r\n");
    EXPECT_EQ(ScriptDir, "C:\\scripts");
    EXPECT_EQ(LogoDir, "C:\\logos");
    EXPECT_EQ(FlashDir, "C:\\flash");
    EXPECT_EQ(BootDir, "C:\\boot");
    EXPECT_EQ(statusLines(), (Lines{"Warning:  Unknown Directory Type in Configuration File", "FONT, C:\\fonts"}));
}

TEST_F(ConfigFilesTest, SectionHeadersAndLineFormat) {
    // A line before any header is unknown. "[sta" in lower case is no header and reports Unknown
    // File Section, so the section in force stays [STA. [DIRECTORIES and [STAR count by their
    // first four characters.
    run("MYID, before any header\r\n"
        "[STA\r\n"
        "MYID, first\r\n"
        "[sta lower case is no header\r\n"
        "MYID, second 'comment\r\n"
        "[DIRECTORIES\r\n"
        "SCRIPT, C:\\s\r\n"
        "[STAR\r\n"
        "SPEED, 9\r\n");
    EXPECT_EQ(DownloadID, "second");   // the section in force stayed [STA; the comment is cut
    EXPECT_EQ(ScriptDir, "C:\\s");     // only four characters of a header count
    EXPECT_EQ(statusLines(), (Lines{"Warning:  Unknown line in Configuration File", "MYID, before any header",
                                    "Unknown File Section",
                                    "Warning:  Unknown Startup Type in Configuration File", "SPEED, 9"}));
}

TEST_F(ConfigFilesTest, ApostropheLineKeepsLaterApostrophes) {
    // Once APOSTROPHE is enabled, later lines keep their apostrophes; the earlier MYID line was
    // already cut.
    run("[STA\r\nMYID, one 'cut\r\nAPOSTROPHE, Enable\r\nMYID, O'Neil's line\r\n");
    EXPECT_EQ(DownloadID, "O'Neil's line");
    EXPECT_TRUE(ApostropheOn);
}

TEST_F(ConfigFilesTest, CommandTableRowsFollowTheDataLines) {
    // Each [UTI line fills the next CommandTable row with description, command and count, and rows
    // past the last line stay empty.
    run("[UTI\r\n"
        "Status, 10 04 01, 1\r\n"
        "Identity, 1D 49 40, 4\r\n"
        "Text, \"hello\", 0\r\n");
    EXPECT_EQ(CommandTable[0].description, "Status");
    EXPECT_EQ(CommandTable[0].command, "10 04 01");
    EXPECT_EQ(CommandTable[0].count, "1");
    EXPECT_EQ(CommandTable[1].description, "Identity");
    EXPECT_EQ(CommandTable[2].command, "\"hello\"");
    EXPECT_EQ(CommandTable[3].description, "");

    // A second file fills the table again from the first row; rows it does not reach stay.
    run("[UTI\r\nCut, 1D 56 00, 0\r\n", "cfgDLLoc.txt");
    EXPECT_EQ(CommandTable[0].description, "Cut");
    EXPECT_EQ(CommandTable[1].description, "Identity");
    EXPECT_TRUE(statusLines().empty());
}

TEST_F(ConfigFilesTest, TheHundredthCommandLineIsAnError) {
    // The table takes 99 rows, indexes 0 to 98; the hundredth line raises Subscript out of range,
    // which ends the file before the [STA section.
    std::string content = "[UTI\r\n";
    for (int i = 1; i <= 100; ++i)
        content += "Command " + std::to_string(i) + ", 1D 49 40, 1\r\n";
    run(content + "[STA\r\nMYID, not read\r\n");
    EXPECT_EQ(CommandTable[98].description, "Command 99");
    EXPECT_EQ(DownloadID, "IdAll");
    EXPECT_EQ(statusLines(), (Lines{"Error Processing Config File: 9: Subscript out of range"}));
}

TEST_F(ConfigFilesTest, AFileThatWillNotOpenIsReportedAfterItsRetries) {
    // Every try before the last reports a retry message and waits. After OpenRetries tries, error
    // 52 is reported and split across status lines.
    ProcessConfigFile(home.file("absent.txt"));
    EXPECT_EQ(statusLines(), (Lines{"Unable to open file, will try again in 1 sec.",
                                    "Unable to open file, will try again in 1 sec.",
                                    "Error Processing Config File: 52: Bad file name or numb", "er"}));  // 55 a line
}

TEST_F(ConfigFilesTest, QovaOpensTheSaveFileOnce) {
    // "none" in any case opens no file.
    run("[STA\r\nQOVA, none\r\n");
    EXPECT_FALSE(QovaFileOpen);

    // The second QOVA line reports an error and leaves the first file as the only one open.
    run("[STA\r\nQOVA, " + home.path() + "/first.bin\r\nQOVA, " + home.path() + "/second.bin\r\n");
    EXPECT_TRUE(QovaFileOpen);
    EXPECT_TRUE(SaveFileOpen);
    EXPECT_TRUE(std::filesystem::exists(home.file("FIRST.BIN")));  // the name is upper-cased
    EXPECT_FALSE(std::filesystem::exists(home.file("SECOND.BIN")));
    EXPECT_EQ(statusLines(), (Lines{"Error. Multiple QOVA file open requests"}));
    // The save file opened by the test is closed here.
    CloseFile(SaveFileNum);
}

} // namespace
