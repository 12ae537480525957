/*
 * Tests running command files through the download tool's script runner. It covers how section
 * headers, comments and lines starting with a blank decide what is sent to the USB printer, and
 * how resets, failures, cancels and time-outs end a run. It also covers how nested [CON] files
 * resume, and the settings, hint limit, file deletion and filter-driver paths. Each test writes
 * its script with runScript or writeScript, then inspects the fake port's writes, the status
 * lines, the status record file and the globals the runner leaves behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dltool/command_file.h"
#include "dltool/filter_component.h"
#include "dltool/run_failure.h"
#include "dltool/setup_defaults.h"
#include "tests/dltool/usb_printer_fixture.h"

namespace {

using CommandFile = dltest::DownloadToolUsbTest;

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    // Each search restarts one character past the last hit, so overlapping matches are counted
    // too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(CommandFile, HeadersSkipsAndCleaningDecideWhatIsSent) {
    runScript({
        "1D 41",                     // before any header: no section in force yet
        "[HEX] 1D 49",
        "[hex]",                     // a header alone only sets the section
        " 1D 42",                    // begins with a blank: skipped outside text
        "'a comment",
        "1D 4A 'a trailing comment",
        "[HEXADECIMAL] 1D 43",
        "[XYZ] 1D 44",               // unknown: the last section stays in force
        "[HEX]1D 45",
        "[TEXT]",                    // a header alone is an empty line: a text line sends its 0A
        " indented",
        "",
        "[MESSAGE] hello world",
        "[MESSAGE]",                 // and an empty message shows as two blanks
        "[HEX",
    });
    // The unknown header keeps [HEX] in force for 1D 44, the line starting with a blank is skipped
    // only outside text, and each text line, empty or not, ends in 0A.
    EXPECT_EQ(usb.writes(), (std::vector<std::string>{"\x1D\x49", "\x1D\x4A", "\x1D\x43", "\x1D\x44",
                                                      "\x1D\x45", "\n", " indented\n", "\n"}));
    // The line before any header produces a warning and an echo of itself, the unknown header and
    // the header missing its bracket are each reported, and the empty message shows as two blanks.
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"Warning:  Unknown line in Command File", "1D 41",
                                                       "Unknown Section", "hello world", "  ",
                                                       "Invalid Section Name"}));
    EXPECT_FALSE(Abort);
    EXPECT_FALSE(PortBusy);
    EXPECT_FALSE(FileActive);
    // ScriptLine ends at 15, the number of lines in the script.
    EXPECT_EQ(ScriptLine, 15);
    const std::string record = statusRecords();
    EXPECT_TRUE(holds(record, "File:                main.txt\r\n"));
    EXPECT_TRUE(holds(record, "Status:              Download OK\r\n4.   Status Record Complete.\r\n"));
}

TEST_F(CommandFile, AResetLineRestartsTheLinkUnlessApostrophesAreData) {
    const int64_t start = time.clock.nowMs();
    runScript({"[HEX] 1D FF 'reset the printer"});
    EXPECT_EQ(usb.writes(), std::vector<std::string>{"\x1D\xFF"});
    // The reset waits at least 8800 ms while the port is turned off and on again, which shows as
    // two port labels.
    EXPECT_GE(time.clock.nowMs() - start, 8800);
    EXPECT_EQ(mainWindow.portLabels,
              (std::vector<std::string>{"USB, PRINTER CLASS, OFF", "USB, PRINTER CLASS, ON"}));
    EXPECT_EQ(usb.classesAsked().size(), 2u); // opened again through the printer class
    EXPECT_FALSE(Abort);

    // After [APO] E the apostrophe no longer starts a comment, so the same line is bad hex and
    // aborts before any write.
    runScript({"[APO] E", "[HEX] 1D FF 'reset the printer"});
    EXPECT_TRUE(shown("Invalid Hex Input"));
    EXPECT_EQ(usb.writes().size(), 1u);
    EXPECT_TRUE(Abort);
}

TEST_F(CommandFile, AFailedRunEndsWithItsRecordAndTheRecoveryItsModeAsksFor) {
    // Manual mode: the record and the cancel message only.
    runScript({"[HEX] 01", "[HEX] 1D 123", "[HEX] 02"});
    EXPECT_EQ(usb.writes(), std::vector<std::string>{"\x01"});
    EXPECT_TRUE(shown("Error or operator requested Cancel.  Closing File "));
    EXPECT_TRUE(Abort);
    EXPECT_FALSE(PortBusy);
    std::string record = statusRecords();
    EXPECT_TRUE(holds(record, "Status:              Download Fail\r\nError:               Other\r\n"
                              "Script Line:         2\r\nPlease Check:\r\n7.   Status Record Complete."));

    // Automatic mode resets the printer with a plain hex line.
    ManualMode = false;
    // With ManualMode off, the failure triggers a reset but no port restart, so no port labels
    // change.
    runScript({"[HEX] 1D 123"});
    EXPECT_TRUE(shown("Attempt to reset printer after error"));
    EXPECT_EQ(usb.writes().back(), "\x1D\xFF");
    EXPECT_EQ(mainWindow.portLabels, std::vector<std::string>{});
    EXPECT_TRUE(Abort);

    // A baud rate changed in the setup window is switched back first.
    setupWindow.selectedBaud = "57600";
    // With a baud selected in the setup window, recovery sends the restore bytes ahead of the
    // reset in one write and turns the setup's port off once.
    runScript({"[HEX] 1D 123"});
    EXPECT_TRUE(shown("Attempt to restore original baud rate"));
    EXPECT_EQ(usb.writes().back(), std::string("\x1B\x5B\x7D\x1F\x02\x00\x07\x00\x00\x00\x00\x1D\xFF", 13));
    EXPECT_EQ(setupWindow.comOffs, 1);
    EXPECT_TRUE(Abort);
}

TEST_F(CommandFile, CancelAndTimeOutStopTheRunAtTheirWait) {
    // The cancel arrives during the delay, so the hex line after it is never sent.
    cancelAfter(1000);
    runScript({"[DEL] 80", "[HEX] 1D 49"});
    EXPECT_EQ(sent(), "");
    EXPECT_TRUE(Abort);
    EXPECT_TRUE(holds(statusRecords(), "Error:               Other\r\nScript Line:         1\r\n"));

    // Removing the status file leaves only the next run's record to search.
    std::filesystem::remove(home.file("DLStatus.txt"));
    dltest::MainTimer timer(time.clock);
    // [TIM] 20 shortens the wait enough to time out; the failing line is 2 and the 02 line is
    // never reached.
    runScript({"[TIM] 20", "[WAI] RCVC 1D 49", "[HEX] 02"});
    EXPECT_EQ(sent(), "\x1D\x49");
    EXPECT_TRUE(shown("Timeout Error"));
    EXPECT_TRUE(holds(statusRecords(), "Error:               Timeout\r\nScript Line:         2\r\n"));

    // The next run waits with the configured time-out again, not the short one of the run before.
    const int64_t start = time.clock.nowMs();
    runScript({"[WAI] RCVC 1D 49"});
    EXPECT_TRUE(shown("Timeout Error"));
    // The next run waits at least kDefaultTimeoutPeriod, so the time-out is restored when a run
    // starts.
    EXPECT_GE(time.clock.nowMs() - start, kDefaultTimeoutPeriod);
}

TEST_F(CommandFile, NestedFilesResumeTheirOwnFileLineAndSection) {
    // Lines before the first header of a nested file run under the [CON that started it.
    writeScript("sub.txt", {"sub2.txt", "[HEX] 03", "[TEXT] x"});
    writeScript("sub2.txt", {"[HEX] 04"});
    // After it the outer file goes on in its [CON section, whatever the nested file ended in.
    runScript({"[HEX] 01", "[CON] sub.txt", "sub2.txt", "[HEX] 02", "[HEX] 1D 123"});
    EXPECT_EQ(usb.writes(), (std::vector<std::string>{"\x01", "\x04", "\x03", "x\n", "\x04", "\x02"}));
    EXPECT_EQ(ScriptDepth, 0);
    const std::string records = statusRecords();
    EXPECT_TRUE(holds(records, "File:                sub.txt\r\nStatus:              Download OK\r\n"));
    EXPECT_TRUE(holds(records, "File:                main.txt\r\nStatus:              Download Fail\r\n"
                               "Error:               Other\r\nScript Line:         5\r\n"));
}

TEST_F(CommandFile, ANestedFileEndsWithoutEndingTheOuterRunsBusyState) {
    writeScript("sub2.txt", {"[HEX] 04"});
    bool busyAfterNestedFile = false;
    // Runs at the first yield: the delay after the nested file.
    time.dispatcher->post([&busyAfterNestedFile] { busyAfterNestedFile = PortBusy; });
    runScript({"[CON] sub2.txt", "[DEL] 5", "[HEX] 02"});
    // PortBusy was still set after the nested file had ended; it clears only when the outer run
    // finishes.
    EXPECT_TRUE(busyAfterNestedFile);
    EXPECT_FALSE(PortBusy);
    EXPECT_EQ(usb.writes(), (std::vector<std::string>{"\x04", "\x02"}));
}

TEST_F(CommandFile, NestingStopsWithAMessageWhereNoFileCanWaitAnyMore) {
    // A file that includes itself nests until the limit is reached; nothing is sent, and six
    // failed records are written.
    runScript({"[CON] main.txt", "[HEX] 1D 49"});
    EXPECT_TRUE(shown("Command files nested too deep, not run: main.txt"));
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(ScriptDepth, 0);
    EXPECT_EQ(countOf(statusRecords(), "Status:              Download Fail"), 6);
    EXPECT_TRUE(Abort);
}

TEST_F(CommandFile, TheFiftyFirstHintStopsTheRun) {
    // [ETO] clear drops the first hint, then 51 more follow: 50 are kept and the 51st stops the
    // load.
    std::vector<std::string> lines{"[EDA] (ALL,A,O) dropped by the next line", "[ETO] clear"};
    for (int i = 0; i < 51; ++i)
        lines.push_back("[EDA] (ALL,A,O) Check " + std::to_string(i));
    runScript(lines);
    EXPECT_TRUE(shown("Can't load, too many errors"));
    EXPECT_EQ(HintCount, 50);
    const std::string record = statusRecords();
    EXPECT_FALSE(holds(record, "dropped"));
    EXPECT_TRUE(holds(record, "  Check 49\r\n57.   Status Record Complete."));
}

TEST_F(CommandFile, SettingLinesSetTheirValues) {
    runScript({"[TIM] 50", "[DRI] E", "[PAT] D:\\load", "[FOR] X:", "[DAT] C:\\data.txt", "[PTR] M420",
               "[POR] USB", "[DL_] 9600"});
    // [TIM] 50 is stored as 5000, a factor of 100.
    EXPECT_EQ(TimeoutPeriod, 5000);
    EXPECT_EQ(ActiveDrive, "E");
    EXPECT_EQ(ActivePath, "D:\\load");
    EXPECT_EQ(ForeignDrive, "X:");
    EXPECT_EQ(DataFile, "C:\\data.txt");
    EXPECT_EQ(sent(), "");
    EXPECT_FALSE(Abort);

    // init, Clear and INIT, in any letter case, empty these settings.
    runScript({"[DRI] init", "[PAT] Clear", "[FOR] INIT"});
    EXPECT_EQ(ActiveDrive, "");
    EXPECT_EQ(ActivePath, "");
    EXPECT_EQ(ForeignDrive, "");
}

TEST_F(CommandFile, AFileThatDoesNotOpenFailsWithItsName) {
    // ProcessCommandFile is called directly here, so the event flags and download mode are set
    // first.
    InitEventFlags();
    DownloadMode = 1;
    ProcessCommandFile(home.file("none.txt"));
    EXPECT_TRUE(shown("Invalid File Name " + home.file("none.txt")));
    EXPECT_TRUE(holds(statusRecords(), "File:                none.txt\r\nStatus:              Download Fail\r\n"
                                       "Error:               Other\r\n"));
    EXPECT_TRUE(Abort);
}

TEST_F(CommandFile, OnlyACleanRunDeletesItsFile) {
    DeleteAfterRun = "True";
    runScript({"[HEX] 1D 123"}, "bad.txt");
    // A failed run keeps its file even with DeleteAfterRun set; only the clean run below removes
    // its file.
    EXPECT_TRUE(std::filesystem::exists(home.file("bad.txt")));
    runScript({"[HEX] 1D 49"}, "good.txt");
    EXPECT_FALSE(std::filesystem::exists(home.file("good.txt")));
}

// A time-out that is no number stops the run at its line as an error of its own step, with the
// value in words; the status record tells an error at that line, not a status mismatch.
TEST_F(CommandFile, ATimeOutThatIsNoNumberStopsTheRunAtItsLine) {
    runScript({"[HEX] 1D 48", "[TIM] abc", "[HEX] 1D 49"});
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"13: Type mismatch", "Time Out Command Error",
                                                       "Error or operator requested Cancel.  Closing File "}));
    EXPECT_EQ(sent(), "\x1D\x48");
    EXPECT_TRUE(Abort);
    EXPECT_TRUE(holds(statusRecords(),
                      "Status:              Download Fail\r\nError:               Other\r\nScript Line:         2\r\n"));
    EXPECT_EQ(RunFailureCause(), "time-out abc is not a number");
}

class FakeFilter : public FilterControl {
public:
    void DownloadBRX(const std::string& fileName) override { downloaded.push_back(fileName); }
    // Reports done only on the third poll, so the runner has to keep polling until the flag turns
    // true.
    void GetDownloadComplete(bool& done) override { done = ++polls >= 3; }
    std::vector<std::string> downloaded;
    int polls = 0;
};

TEST_F(CommandFile, FilterFilesGoToTheFilterComponentInOposMode) {
    // In OPOS mode a .brx file whose first comment holds both DEF and HEADER goes to the filter;
    // with no driver found, the run aborts with nothing sent.
    ConnectionMode = "OPOS";
    writeScript("load.brx", {"'DEF HEADER v1", "[HEX] 1D 49"});
    InitEventFlags();
    DownloadMode = 1;
    ProcessCommandFile(home.file("load.brx"));
    EXPECT_TRUE(shown("Filter Driver is not available.  Unable to download."));
    EXPECT_TRUE(Abort);
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(mainWindow.mousePointers, std::vector<int>{0});

    auto filter = std::make_shared<FakeFilter>();
    FilterComponent = filter;
    FilterDriverFound = true;
    InitEventFlags();
    ProcessCommandFile(home.file("load.brx"));
    EXPECT_EQ(filter->downloaded, std::vector<std::string>{home.file("load.brx")});
    EXPECT_EQ(filter->polls, 3);
    // The pointer is set to 11 while the filter downloads and back to 0 afterwards.
    EXPECT_EQ(mainWindow.mousePointers, (std::vector<int>{0, 11, 0}));
    EXPECT_EQ(setupWindow.switchedOff, 1);
    EXPECT_EQ(setupWindow.switchedOn, (std::vector<std::pair<bool, int>>{{false, 0}}));
    EXPECT_FALSE(Abort);
    EXPECT_EQ(sent(), "");

    // Without both words the file is an ordinary command file.
    writeScript("plain.brx", {"'DEF v1", "[HEX] 1D 49"});
    InitEventFlags();
    ProcessCommandFile(home.file("plain.brx"));
    EXPECT_EQ(sent(), "\x1D\x49");
    // FilterComponent is shared, so resetting it keeps this filter out of later tests.
    FilterComponent.reset();
}

} // namespace
