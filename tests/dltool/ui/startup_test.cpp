/*
 * Tests how the main window starts. It covers what a manual start shows, the options of the MODE
 * line, a full command table, how the command line overrides the configuration files, the local
 * configuration on the root drive, and automatic runs of the pre, main and post files with their
 * exit. It also covers a port that fails to open and the startup window's timer. Most tests write
 * cfgDlall.txt and other files into the home folder, then call load, sometimes with a command
 * line. exits collects the codes the program would exit with. Tests that load more than once reset
 * the shared state and USB ports and drop the window in between.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dltool/ui/file_pickers.h"
#include "dltool/ui/setup_window.h"
#include "dltool/ui/startup_window.h"
#include "tests/dltool/ui/main_window_fixture.h"

namespace {

using StartUp = dluitest::MainWindowTest;
using dluitest::occurrences;

// Texts of the list's rows in row order.
std::vector<std::string> items(const QListWidget& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.item(i)->text().toStdString());
    return texts;
}

// A manual start reads MYID into DownloadID and the [UTI] lines into the command list, and
// defaults to three open retries and root drive c. The window starts in Script mode with its 100
// ms timer running. It lists a.TXT, b.brx and cfgDlall.txt but not c.bin, and nothing is reported
// and nothing exits.
TEST_F(StartUp, AManualStartShowsTheSettingsTheCommandListAndTheCommandFiles) {
    write("cfgDlall.txt", {"[STA]", "MYID, Bench7", "[UTI]", "Status, 10 04 01, 1", "Reset, 1D FF, 0"});
    home.write("a.TXT", "");
    home.write("b.brx", "");
    home.write("c.bin", "");
    frmMain& window = load();

    EXPECT_TRUE(ManualMode);
    EXPECT_EQ(DownloadID, "Bench7");
    EXPECT_EQ(OpenRetries, 3);
    EXPECT_EQ(RootDrive, "c");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Main");
    EXPECT_EQ(window.lblVersion->text(), "Version  1.2.3");
    EXPECT_EQ(window.PortCaption(), "USB, PRINTER CLASS, ON");
    EXPECT_TRUE(window.tmrMain.isActive());
    EXPECT_EQ(window.tmrMain.interval(), 100);
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(statusLines().empty()) << statusLines().front();

    // Script mode: the command files of the program folder, either case.
    EXPECT_TRUE(window.optScript->isChecked());
    EXPECT_EQ(items(*window.filSelect), (std::vector<std::string>{"a.TXT", "b.brx", "cfgDlall.txt"}));
    EXPECT_TRUE(window.lstCommands->isHidden());

    // The first stored command is the first item of the list.
    EXPECT_EQ(items(*window.lstCommands), (std::vector<std::string>{"Status", "Reset"}));
    window.lstCommands->setCurrentRow(0);
    window.lstCommands_Click();
    EXPECT_EQ(window.txtFrom->text(), "10 04 01");
    EXPECT_EQ(window.txtInCount->text(), "1");
    window.lstCommands->setCurrentRow(1);
    window.lstCommands_Click();
    EXPECT_EQ(window.txtFrom->text(), "1D FF");
    EXPECT_EQ(window.txtInCount->text(), "0");

    // The setup window is loaded but not shown.
    ASSERT_NE(window.setupForm(), nullptr);
    EXPECT_TRUE(window.setupForm()->loaded());
    EXPECT_FALSE(window.setupForm()->isVisible());
}

// MIN minimizes the window and DIS disables the send, clear, setup, reset and cancel buttons,
// while Exit and Debug stay usable.
TEST_F(StartUp, AModeLineCanMinimizeTheWindowAndDisableItsButtons) {
    write("cfgDlall.txt", {"[STA]", "MODE, MANUAL, MIN, DIS"});
    frmMain& window = load();
    EXPECT_TRUE(window.isMinimized());
    for (QPushButton* disabled : {window.btnSendInput, window.btnClearResponse, window.btnClearStatus,
                                  window.btnSetup, window.btnReset, window.btnCancel, window.btnSend})
        EXPECT_FALSE(disabled->isEnabled()) << disabled->objectName().toStdString();
    EXPECT_TRUE(window.btnExit->isEnabled());
    EXPECT_TRUE(window.cmdTest->isEnabled());
}

// Each row gets a distinct name and a valid command. Every row is listed, the last at index 98,
// and nothing is reported.
TEST_F(StartUp, AFullCommandTableGivesNinetyNineItems) {
    std::vector<std::string> lines = {"[UTI]"};
    for (int row = 0; row < kCommandTableRows; ++row)
        lines.push_back("Command " + std::to_string(row) + ", 1D 49 " + std::to_string(row % 10) + ", 1");
    write("cfgDlall.txt", lines);
    frmMain& window = load();
    EXPECT_EQ(window.lstCommands->count(), kCommandTableRows);
    EXPECT_EQ(window.lstCommands->item(98)->text(), "Command 98");
    EXPECT_TRUE(statusLines().empty()) << statusLines().front();
}

// Each case loads with a command line after the configuration. MANUAL, in either case, overrides
// MODE AUTO. FILE alone keeps the configured file, FILE with a name replaces it, and any other
// text changes nothing. No case starts an automatic run, sends or exits.
TEST_F(StartUp, TheCommandLineComesAfterTheConfigurationFiles) {
    struct Case {
        std::vector<std::string> config;
        std::string commandLine;
        std::string commandFile;
    };
    const Case cases[] = {
        // MANUAL wins over MODE AUTO.
        {{"[STA]", "MODE, AUTO", "FILE, job.txt"}, "MANUAL", "job.txt"},
        {{"[STA]", "MODE, AUTO", "FILE, job.txt"}, "manual", "job.txt"},
        // FILE without a name leaves the configured file.
        {{"[STA]", "FILE, job.txt"}, "FILE", "job.txt"},
        // A named file does not start the automatic mode by itself.
        {{"[STA]", "FILE, job.txt"}, "FILE, other.txt", "other.txt"},
        {{}, "file, other.txt", "other.txt"},
        {{"[STA]", "FILE, job.txt"}, "something else", "job.txt"},
    };
    write("job.txt", {"[HEX] 01"});
    write("other.txt", {"[HEX] 02"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        resetDownloadToolState();
        dltest::clearUsbPorts();
        write("cfgDlall.txt", c.config);
        load(c.commandLine);
        EXPECT_TRUE(ManualMode);
        EXPECT_EQ(CommandFileName, c.commandFile);
        EXPECT_TRUE(exits.empty());
        EXPECT_EQ(sent(), "");
        form.reset();
    }
}

// devices.ini maps drive D to a folder. With ROOT d, the local file there overrides MYID and names
// a CONFIGURATION file that is read after it. With SKIPLOC Enable, neither the local file nor the
// extra one is read.
TEST_F(StartUp, TheLocalFileSitsOnTheRootDriveUnlessSkipped) {
    home.write("devices.ini", "[Drives]\r\nD=" + home.file("drive_d") + "\r\n");
    write("drive_d/cfgDLLoc.txt", {"[STA]", "MYID, Local", "CONFIGURATION, extra.txt"});
    write("extra.txt", {"[STA]", "PTR, Extra, M99"});

    write("cfgDlall.txt", {"[STA]", "MYID, Common", "ROOT, d"});
    load();
    EXPECT_EQ(DownloadID, "Local");
    EXPECT_EQ(PrinterModel, "M99"); // the CONFIGURATION file is read last

    form.reset();
    resetDownloadToolState();
    dltest::clearUsbPorts();
    write("cfgDlall.txt", {"[STA]", "MYID, Common", "ROOT, d", "SKIPLOC, Enable"});
    load();
    EXPECT_EQ(DownloadID, "Common");
    EXPECT_EQ(PrinterModel, "");
}

// The automatic run sends pre, main and post in that order, writes three OK records and exits with
// 0. With DEL, only the main file is deleted and DeleteAfterRun holds "True". On the way out the
// setup window is unloaded and the port is closed.
TEST_F(StartUp, AutomaticModeRunsThePreFileTheFileAndThePostFileThenEnds) {
    write("cfgDlall.txt", {"[STA]", "MODE, AUTO, Normal, Enable, DEL", "FILE, main.txt", "PRE, pre.txt",
                           "POST, post.txt"});
    write("pre.txt", {"[TEXT] pre"});
    write("main.txt", {"[TEXT] main"});
    write("post.txt", {"[TEXT] post"});
    load();

    EXPECT_EQ(sent(), "pre\nmain\npost\n");
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(occurrences(statusRecords(), "Download OK"), 3);
    // Only the file itself is deleted after its clean run.
    EXPECT_TRUE(std::filesystem::exists(home.file("pre.txt")));
    EXPECT_FALSE(std::filesystem::exists(home.file("main.txt")));
    EXPECT_TRUE(std::filesystem::exists(home.file("post.txt")));
    EXPECT_EQ(DeleteAfterRun, "True");
    // The main window unloaded the setup window on its way out.
    EXPECT_EQ(form->setupForm(), nullptr);
    EXPECT_EQ(SetupForm, nullptr);
    EXPECT_EQ(form->PortCaption(), "Off");
}

// 1D 123 is a bad hex line, so the pre-file fails after sending its text and the printer is reset
// with 1D FF. Neither the main nor the post file runs, one Fail record is written, and the exit
// code is still 0.
TEST_F(StartUp, AFailedPreFileSkipsTheFileAndThePostFile) {
    write("cfgDlall.txt", {"[STA]", "MODE, AUTO", "FILE, main.txt", "PRE, pre.txt", "POST, post.txt"});
    write("pre.txt", {"[TEXT] pre", "[HEX] 1D 123"});
    write("main.txt", {"[TEXT] main"});
    write("post.txt", {"[TEXT] post"});
    load();

    // The pre-file's text, then the reset after the error; nothing of the other two files.
    EXPECT_EQ(sent(), "pre\n\x1D\xFF");
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(occurrences(statusRecords(), "Download Fail"), 1);
    EXPECT_EQ(occurrences(statusRecords(), "Download OK"), 0);
}

// A main file that fails the same way is followed by the same reset, and the post file is skipped.
TEST_F(StartUp, AFailedFileSkipsThePostFile) {
    write("cfgDlall.txt", {"[STA]", "MODE, AUTO", "FILE, main.txt", "PRE, pre.txt", "POST, post.txt"});
    write("pre.txt", {"[TEXT] pre"});
    write("main.txt", {"[HEX] 1D 123"});
    write("post.txt", {"[TEXT] post"});
    load();
    EXPECT_EQ(sent(), "pre\n\x1D\xFF");
    EXPECT_EQ(exits, std::vector<int>{0});
}

// MODE AUTO without FILE writes one record naming an invalid or missing file with error Other, and
// exits with 0 without sending. With STATUS none, the program exits the same way but creates no
// record file.
TEST_F(StartUp, AutomaticModeWithoutAFileWritesItsRecordAndEnds) {
    write("cfgDlall.txt", {"[STA]", "MODE, AUTO"});
    load();
    const std::string record = statusRecords();
    EXPECT_EQ(occurrences(record, "File:                Invalid or missing File\r\n"), 1);
    EXPECT_EQ(occurrences(record, "Error:               Other\r\n"), 1);
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(sent(), "");

    // Without status records the program just ends.
    std::filesystem::remove(home.file("DLStatus.txt"));
    exits.clear();
    form.reset();
    resetDownloadToolState();
    dltest::clearUsbPorts();
    write("cfgDlall.txt", {"[STA]", "MODE, AUTO", "STATUS, none"});
    load();
    EXPECT_FALSE(std::filesystem::exists(home.file("DLStatus.txt")));
    EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(StartUp, APortThatDoesNotOpenIsShownOffWithItsReason) {
    // USBLP names a pattern, and the open of PIPE01 fails with code 2, so the port shows OFF. The
    // message, spread over status lines and joined here, names port 1 and the pattern. The program
    // does not exit.
    write("devices.ini", {"[Devices]", "USBLP=" + home.file("lp*")});
    usb.failOpen(std::string(kDevicePath) + "\\PIPE01", 2);
    frmMain& window = load();
    EXPECT_EQ(window.PortCaption(), "USB, PRINTER CLASS, OFF");
    std::string shown;
    for (const std::string& item : statusLines())
        shown += item;
    EXPECT_EQ(shown, "Port:1.  Unknown Device Type - no printer at " + home.file("lp*") +
                         ": is it switched on and plugged in?");
    EXPECT_TRUE(exits.empty());
}

TEST_F(StartUp, TheStartUpTickMakesTheMainWindowOnce) {
    write("cfgDlall.txt", {"[STA]", "MYID, Ticked"});
    std::vector<int> ended;
    // The startup window arms a single-shot 200 ms timer. Its first tick creates the main window,
    // stores it in MainForm, shows it, hides the startup window and reads the configuration, all
    // without ending the program.
    frmStartup startup({1, 0, 0}, "", [&](int code) { ended.push_back(code); });
    EXPECT_EQ(startup.windowTitle(), "Startup");
    startup.Form_Load();
    EXPECT_TRUE(startup.tmrStateMachine.isActive());
    EXPECT_TRUE(startup.tmrStateMachine.isSingleShot());
    EXPECT_EQ(startup.tmrStateMachine.interval(), 200);
    EXPECT_EQ(startup.mainForm(), nullptr);

    startup.tmrStateMachine_Timer();
    ASSERT_NE(startup.mainForm(), nullptr);
    EXPECT_EQ(MainForm, startup.mainForm());
    EXPECT_FALSE(startup.tmrStateMachine.isActive());
    EXPECT_TRUE(startup.mainForm()->isVisible());
    EXPECT_FALSE(startup.isVisible());
    EXPECT_EQ(DownloadID, "Ticked");
    EXPECT_TRUE(ended.empty());
}

} // namespace
