/*
 * Drives the main window's mode radio buttons, its folder and file pickers and its timer, on the
 * fresh shared state and fake USB printer that MainWindowTest gives each test. Each test writes
 * files and a cfgDlall.txt into the home folder, loads the window, then calls its handlers
 * directly instead of going through Qt signals. A radio button is therefore checked first and its
 * click handler called after. Results are read back from widget state, the shared globals and the
 * status lines. The last test swaps in a real clock and Qt dispatcher through RealTime, so the
 * window's timer really ticks during a blocking send.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include "dltool/timeout_test.h"
#include "dltool/ui/file_pickers.h"
#include "platform/qt/qt_dispatcher.h"
#include "tests/dltool/ui/main_window_fixture.h"

namespace {

using Modes = dluitest::MainWindowTest;

// Texts of the list box's rows in row order; an empty box gives an empty vector.
std::vector<std::string> files(const FileListBox& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.count(); ++i)
        names.push_back(list.item(i)->text().toStdString());
    return names;
}

// Checks the button first, as a real click would, and only then runs its handler on the window.
void click(QRadioButton* button, void (frmMain::*handler)(), frmMain& window) {
    button->setChecked(true);
    (window.*handler)();
}

TEST_F(Modes, DownloadShowsBootOrFlashFilesOfTheirFolders) {
    home.write("boot/a.pbt", "");
    home.write("boot/b.PBT", "");
    home.write("boot/c.bin", "");
    home.write("flash/fw.BIN", "");
    home.write("flash/old.pbt", "");
    write("cfgDlall.txt", {"[DIR]", "BOOT, boot", "FLASH, flash"});
    frmMain& window = load();

    // Boot is clicked while Script, the start-up mode, is on; scriptFiles keeps what the picker
    // showed then, so the last step can check that Boot left the list alone.
    click(window.optBoot, &frmMain::optBoot_Click, window);
    window.txtFrom->setText(QStringLiteral("kept"));
    // Boot and Flash change nothing while another mode is selected.
    EXPECT_EQ(window.txtFrom->text(), "kept");
    const std::vector<std::string> scriptFiles = files(*window.filSelect);

    // Switching to Download applies the Boot option already checked: the picker moves to the BOOT
    // folder, lists only a.pbt and b.PBT, and the From box is emptied.
    click(window.optDownLoad, &frmMain::optDownLoad_Click, window);
    EXPECT_EQ(files(*window.filSelect), (std::vector<std::string>{"a.pbt", "b.PBT"}));
    EXPECT_EQ(window.filSelect->path(), home.file("boot"));
    EXPECT_EQ(window.txtFrom->text(), "");

    window.txtFrom->setText(QStringLiteral("chosen"));
    // Flash moves the pickers to the FLASH folder and empties the From box, even though it held a
    // chosen file.
    click(window.optFlash, &frmMain::optFlash_Click, window);
    EXPECT_EQ(files(*window.filSelect), std::vector<std::string>{"fw.BIN"});
    EXPECT_EQ(window.dirSelect->path(), home.file("flash"));
    EXPECT_EQ(window.txtFrom->text(), "");

    // Back in Script mode, a Boot click leaves the file list as Script mode filled it.
    click(window.optScript, &frmMain::optScript_Click, window);
    click(window.optBoot, &frmMain::optBoot_Click, window);
    EXPECT_EQ(files(*window.filSelect), scriptFiles);
    // The streamed front() is evaluated only when the check fails, that is, when the vector is not
    // empty.
    EXPECT_TRUE(statusLines().empty()) << statusLines().front();
}

// Function mode shows the command list and the reply count box, with a count of 0. Logo mode hides
// both, gives the port label another maximum width, and lists every file of the LOGO folder,
// whatever its ending.
TEST_F(Modes, EachModeSetsUpItsView) {
    home.write("logos/any", "");
    home.write("logos/x.bmp", "");
    write("cfgDlall.txt", {"[DIR]", "LOGO, logos"});
    frmMain& window = load();

    click(window.OptFunction, &frmMain::OptFunction_Click, window);
    EXPECT_FALSE(window.lstCommands->isHidden());
    EXPECT_FALSE(window.txtInCount->isHidden());
    EXPECT_EQ(window.txtInCount->text(), "0");
    // The caption Off is short, so the label keeps the width of its mode.
    window.SetPortCaption("Off");
    EXPECT_EQ(window.lblPort->maximumWidth(), 2295 / 15);

    click(window.optLogo, &frmMain::optLogo_Click, window);
    EXPECT_TRUE(window.lstCommands->isHidden());
    EXPECT_TRUE(window.txtInCount->isHidden());
    EXPECT_EQ(window.lblPort->maximumWidth(), 2895 / 15);
    EXPECT_EQ(files(*window.filSelect), (std::vector<std::string>{"any", "x.bmp"}));
}

// The port label is as wide as its mode makes it, or wider when its caption needs more room: it
// always shows the whole caption, whether set before or after the mode.
TEST_F(Modes, ThePortLabelShowsItsWholeCaptionInEveryMode) {
    // Each mode has a name for the trace, a pointer to its radio-button member and its click
    // handler, so one loop can drive any of the four modes the same way.
    frmMain& window = load();
    const struct {
        const char* name;
        QRadioButton* frmMain::*button;
        void (frmMain::*handler)();
    } modes[] = {
        {"Function", &frmMain::OptFunction, &frmMain::OptFunction_Click},
        {"Script", &frmMain::optScript, &frmMain::optScript_Click},
        {"Logo", &frmMain::optLogo, &frmMain::optLogo_Click},
        {"Download", &frmMain::optDownLoad, &frmMain::optDownLoad_Click},
    };
    // The room inside the label's frame against the width of its text.
    const auto fits = [&window] {
        // The room is the maximum width less the frame on both sides, and it must hold the advance
        // of the current text in the label's own font.
        const QLabel& label = *window.lblPort;
        return label.maximumWidth() - 2 * label.frameWidth() >= label.fontMetrics().horizontalAdvance(label.text());
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        // Here the caption is set before the mode changes; the inner loop sets it after, so both
        // orders are covered.
        window.SetPortCaption("USB, PRINTER CLASS, OFF");
        click(window.*mode.button, mode.handler, window);
        EXPECT_TRUE(fits());
        for (const char* caption : {"USB, PRINTER CLASS, ON", "USB, PRINTER CLASS, OFF", "COM1, 115200, XON/XOFF, ON"}) {
            SCOPED_TRACE(caption);
            window.SetPortCaption(caption);
            EXPECT_TRUE(fits());
        }
    }
}

// Each case points one [DIR] key at a folder that does not exist and names the mode whose click
// reads it. The FLASH case is reached through Download mode. The expected status is the path error
// line, then the mode's own message.
TEST_F(Modes, AFolderThatDoesNotExistIsReportedByItsMode) {
    const struct {
        const char* key;
        QRadioButton* frmMain::*button;
        void (frmMain::*handler)();
        const char* message;
    } cases[] = {
        {"SCRIPT", &frmMain::optScript, &frmMain::optScript_Click, "Script Directory Error"},
        {"LOGO", &frmMain::optLogo, &frmMain::optLogo_Click, "Logo Directory Error"},
        {"FLASH", &frmMain::optDownLoad, &frmMain::optDownLoad_Click, "Download Directory error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The state, the ports and the window are rebuilt for each case, so no earlier case leaves
        // a folder or a status line behind.
        resetDownloadToolState();
        dltest::clearUsbPorts();
        write("cfgDlall.txt", {"[DIR]", std::string(c.key) + ", missing"});
        frmMain& window = load();
        // Clears whatever start-up reported, so only the lines from the click are compared.
        window.btnClearStatus_Click();
        click(window.*c.button, c.handler, window);
        EXPECT_EQ(statusLines(), (std::vector<std::string>{"76: Path not found", c.message}));
        form.reset();
    }
}

// Changing the folder refills the file list from that folder only, so top.txt in the home folder
// is absent. Clicking a file puts the folder and the name, joined by a separator, into From.
TEST_F(Modes, PickingAFolderAndAFileFillsTheFileBox) {
    home.write("sub/inner.txt", "");
    home.write("top.txt", "");
    frmMain& window = load();
    window.dirSelect->setPath(home.file("sub"));
    window.dirSelect_Change();
    EXPECT_EQ(files(*window.filSelect), std::vector<std::string>{"inner.txt"});
    window.filSelect->setCurrentRow(0);
    window.filSelect_Click();
    EXPECT_EQ(window.txtFrom->text().toStdString(), home.file("sub/inner.txt"));

    // The root drive: its folder ends in the separator, which is not doubled.
    window.drvSelect->setCurrentIndex(0);
    // Index 0 of the drive box is the root drive here; both pickers move to "/".
    window.drvSelect_Change();
    EXPECT_EQ(window.dirSelect->path(), "/");
    EXPECT_EQ(window.filSelect->path(), "/");
    // The root may hold no files, so the file click is checked only when the list has a row.
    if (window.filSelect->count() > 0) {
        window.filSelect->setCurrentRow(0);
        window.filSelect_Click();
        EXPECT_EQ(window.txtFrom->text().toStdString(), "/" + window.filSelect->fileName());
    }
}

// With TimeoutPeriod 25000 after InitializeTimeoutCount, a tick at 24999 only updates the time
// label. At 25000 it reports Timeout Error, sets Abort and records kResultTimeout. Each later tick
// adds another line until StopTimeoutTest, after which the count stays at 2.
TEST_F(Modes, TheTimerTickReportsATimeOutOnEveryTickUntilTheTestIsSwitchedOff) {
    frmMain& window = load();
    TimeoutPeriod = 25000;
    InitializeTimeoutCount();
    time.clock.advance(24999);
    window.tmrMain_Timer();
    EXPECT_FALSE(window.lblTimeIs->text().isEmpty());
    EXPECT_TRUE(statusLines().empty());
    EXPECT_FALSE(Abort);

    time.clock.advance(1);
    window.tmrMain_Timer();
    EXPECT_EQ(statusLines(), std::vector<std::string>{"Timeout Error"});
    EXPECT_TRUE(Abort);
    EXPECT_EQ(ErrorKind, kResultTimeout);

    time.clock.advance(100);
    window.tmrMain_Timer();
    EXPECT_EQ(statusLines().size(), 2u);

    StopTimeoutTest();
    time.clock.advance(100);
    window.tmrMain_Timer();
    EXPECT_EQ(statusLines().size(), 2u);
}

// The program's own clock and event loop for one test: the main window's timer then really ticks.
class RealTime {
public:
    // Drops the fake clock and installs a Qt dispatcher for as long as the object lives; the
    // destructor puts back the fixture's fake dispatcher and clock.
    explicit RealTime(testsupport::FakeTime& fake) : fake_(fake) {
        platform::setClock(nullptr);
        platform::setDispatcher(&dispatcher_);
    }
    ~RealTime() {
        platform::setDispatcher(fake_.dispatcher);
        platform::setClock(&fake_.clock);
    }
    // Not copyable, so only one object puts the fixture's time back.
    RealTime(const RealTime&) = delete;
    RealTime& operator=(const RealTime&) = delete;

private:
    // Refers to the fixture's fake time, which outlives this object because it belongs to the test
    // fixture.
    testsupport::FakeTime& fake_;
    platform::QtDispatcher dispatcher_;
};

// The command file sets [TIM] 3 and asks for status 10 04 01, which the fake printer never
// answers, so the running timer must end the wait. The send returns well inside the 5000 ms guard,
// only the status request was written, one Timeout record is made and the port is freed.
TEST_F(Modes, TheRunningTimerEndsAWaitThePrinterNeverAnswers) {
    write("quiet.txt", {"[TIM] 3", "[STA] ON 10 04 01", "[HEX] 02"});
    // Set up before load, so the window is built with the real clock and dispatcher already in
    // place.
    RealTime realTime(time);
    frmMain& window = load();
    window.txtFrom->setText(QString::fromStdString(home.file("quiet.txt")));
    const int64_t start = platform::clock().nowMs();
    // Cancel after a while, so that a timer that never ticks fails the test instead of hanging it.
    QTimer::singleShot(5000, [] { Abort = true; });
    // Returns only when the run has ended, so the time measured next is the length of the whole
    // run.
    window.btnSend_Click();
    EXPECT_LT(platform::clock().nowMs() - start, 5000);
    EXPECT_EQ(sent(), "\x10\x04\x01");
    EXPECT_EQ(dluitest::occurrences(statusRecords(), "Error:               Timeout"), 1);
    EXPECT_FALSE(PortBusy);
    // The port's reader posts to the event loop of this test: close it while that loop is there.
    form.reset();
    // Ports are cleared here, before realTime's destructor puts the fake dispatcher back at the
    // end of this scope, instead of in the fixture destructor that runs later.
    dltest::clearUsbPorts();
}

} // namespace
