/*
 * Tests the main console window frmMain, built from a program folder of its own whose
 * SUPrinters.ini defines printer buttons and their sub-functions. Each sub-function opens a
 * command list, a script-folder browser, a receipt demo or another printers file. The fixture
 * writes that folder, points PELCOR_HOME at it and builds the window on the fake ports and time of
 * EngineTest. Tests click buttons or call handlers directly, then check which of the three view
 * frames is shown, the list contents and the status lines. Later tests cover sending commands and
 * scripts, the editor hook, and which port the selected line hands to resets and the read-out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "console/console_procedures.h"
#include "console/console_send.h"
#include "console/console_window.h"
#include "console/file_lists.h"
#include "console/kw_window.h"
#include "console/readout/readout_state.h"
#include "console/response_view.h"
#include "platform/paths.h"
#include "script/engine_pass.h"
#include "tests/console/qt_printing.h"
#include "tests/script/engine_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

// Bytes matching the hex text 1D 49 40 27 of the "Identity" entry, so port writes and the send
// buffer can be compared with what that entry sends.
const std::string kIdentity("\x1d\x49\x40\x27", 4);

// The program folder of these tests: a printers file with three printers whose sub-functions are
// a command list, folders of scripts and logos, a demo and another printers file.
const char* const kPrinters =
    "[Printers]\r\n"
    "NumButtons=3,M410,P440,Tools\r\n"
    "M410=2,M410Cmd,M410Scripts\r\n"
    "P440=2,P440Demo,P440Logos\r\n"
    "Tools=2,ToolScripts,MorePrinters\r\n"
    "M410Cmd=Commands,M410 Commands,m410.ini,,cmd.bmp\r\n"
    "M410Scripts=Scripts,M410 Scripts,scripts,TXT,script.bmp\r\n"
    "P440Demo=Demo,P440 Receipts,p440demo.ini,,demo.bmp\r\n"
    "P440Logos=Logos,P440 Logos,logos,*,script.bmp\r\n"
    "ToolScripts=Tools,Tool Scripts,scripts,TXT,script.bmp\r\n"
    "MorePrinters=More,More printers,more.ini,,cmd.bmp\r\n";

// A command-list file marked QZ=CMD; CA1 carries a read count of 17 and CA2 has no count field,
// which the pick test uses to show that a missing count empties the count box.
const char* const kCommands =
    "[QZTYPE]\r\nQZ=CMD\r\n"
    "[Configure]\r\nNumConfig=2\r\n"
    "CA1=Identity,1D 49 40 27,17\r\n"
    "CA2=Hello line,\"Hello\" 0A\r\n";

// One heading, Sales, with two keys: Short names a script file whose name has a space in it, and
// Empty names no script at all, so pressing Empty reports an invalid script name.
const char* const kDemo =
    "[QZTYPE]\r\nQZ=demo\r\n"
    "[Section]\r\nSName=Receipts\r\n"
    "[Receipts]\r\nNumHeadings=1,Sales\r\n"
    "Sales=Sales receipts,240,300,SalesKeys\r\n"
    "SalesKeys=2,Short,Empty\r\n"
    "Short=Short receipt,240,720,demo receipt.txt\r\n"
    "Empty=Nothing,2400,720\r\n";

// Marked QZ=PTRLOAD, so performing it replaces the panel with its single printer, Other, whose one
// entry reuses m410.ini.
const char* const kMorePrinters =
    "[QZTYPE]\r\nQZ=PTRLOAD\r\n"
    "[Printers]\r\nNumButtons=1,Other\r\nOther=1,OtherCmd\r\n"
    "OtherCmd=Cmds,Other Commands,m410.ini,,cmd.bmp\r\n";

// The console window on fake time and fake ports, in a program folder of its own.
class ConsolePanelTest : public EngineTest {
protected:
    // CmdFromHistory and ConfigListFile are process-wide, so they are cleared before each test's
    // window is built.
    ConsolePanelTest() {
        platform::Paths::setProgramName("pelcor");
        CmdFromHistory = false;
        ConfigListFile.clear();
        // Everything is written before open(), because a freshly built window has already loaded
        // the printers file and shown a view, as the first test checks straight after open().
        home.write("SUPrinters.ini", kPrinters);
        home.write("m410.ini", kCommands);
        home.write("p440demo.ini", kDemo);
        home.write("more.ini", kMorePrinters);
        // Mixed case, another extension, a subfolder and a file with no extension, so the folder
        // tests can check case-insensitive type matching, the "*" type, and that only the current
        // folder's files are listed.
        home.write("scripts/a.txt", "");
        home.write("scripts/B.TXT", "");
        home.write("scripts/c.bin", "");
        home.write("scripts/sub/d.txt", "");
        home.write("logos/x.lgo", "");
        home.write("logos/readme", "");
        // Each picture named in kPrinters must exist as a readable image; the first test checks
        // that a button icon was loaded.
        for (const char* picture : {"cmd.bmp", "script.bmp", "demo.bmp"})
            writePicture(picture);
    }
    // The window is destroyed first, then the console hooks are reset, so a hook installed by one
    // test, capturing that test's locals, is gone before the next.
    ~ConsolePanelTest() override {
        window.reset();
        consoleProcedures() = {};
    }

    // ASSERT_TRUE here returns only from this helper; the failure is still recorded against the
    // running test.
    void writePicture(const std::string& name) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(QString::fromStdString(home.file(name)), "BMP"));
    }

    // Builds the window on demand so each test can change the folder first; the callback passed to
    // frmMain ignores its int argument.
    frmMain& open() {
        window = std::make_unique<frmMain>([](int) {});
        return *window;
    }

    QStringList items(const QListWidget* list) const {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    // Joins status lines with '|' so an empty status list compares equal to an empty QString.
    QString statusText() const { return items(window->lstStatus).join(QLatin1Char('|')); }

    // Which of the three views is shown: "commands", "script", "demo" or "none".
    std::string view() const {
        std::string shown;
        if (window->fraCommands->shown())
            shown += "commands";
        if (window->fraScript->shown())
            shown += "script";
        if (window->fraFunction->shown())
            shown += "demo";
        // The names are concatenated, so two frames shown at once give something like
        // "commandsscript" and fail any single-view check.
        return shown.empty() ? "none" : shown;
    }

    // The sub-function buttons shown, by index.
    std::vector<int> shownSubFunctions() const {
        std::vector<int> shown;
        // isVisibleTo(window) keeps the answer independent of whether the window itself is on
        // screen.
        for (int i = 0; i < window->btnSub.count(); ++i)
            if (window->btnSub[i]->isVisibleTo(window.get()))
                shown.push_back(i);
        return shown;
    }

    testsupport::TempFolder home;
    // Declared after home so it can take home's path; members are destroyed in reverse order, so
    // the variable is restored before the folder is removed.
    testsupport::ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
    // Declared last, so it is destroyed first, before the environment variable and the folder it
    // was built from.
    std::unique_ptr<frmMain> window;
};

TEST_F(ConsolePanelTest, TheFirstPrinterIsSelectedAtLoadAndItsCommandListShown) {
    frmMain& w = open();
    ASSERT_EQ(w.btnMain.count(), 3);
    EXPECT_EQ(w.btnMain[0]->text(), QStringLiteral("M410"));
    EXPECT_EQ(w.btnMain[2]->text(), QStringLiteral("Tools"));
    // Six sub-function buttons, one per entry over all three printers (2 + 2 + 2); all are built
    // at load and only the selected printer's are shown.
    EXPECT_EQ(w.btnSub.count(), 6);
    EXPECT_EQ(w.lblSub[3]->text(), QStringLiteral("Logos"));
    EXPECT_FALSE(w.btnSub[0]->icon().isNull());
    EXPECT_EQ(w.SelectedPrinterName, "M410");
    // M410's two entries are indices 0 and 1; P440's are 2 and 3 and Tools' are 4 and 5.
    EXPECT_EQ(shownSubFunctions(), (std::vector<int>{0, 1}));

    // The first sub-function is performed without a click: the command list.
    EXPECT_EQ(view(), "commands");
    EXPECT_EQ(w.fraCommands->title(), QStringLiteral("M410 Commands"));
    EXPECT_EQ(items(w.lstCmds), (QStringList{QStringLiteral("Identity"), QStringLiteral("Hello line")}));
    // ConfigListFile is compared after toHost, so the global need not hold the host form of the
    // path.
    EXPECT_EQ(platform::Paths::toHost(ConfigListFile), home.file("m410.ini"));
    EXPECT_EQ(statusText(), QString());
    // No editor is installed, so the button that would open it is not offered.
    EXPECT_FALSE(w.btnMaintenance->isVisibleTo(&w));
    EXPECT_TRUE(w.btnPrntConfig->isVisibleTo(&w));
    // The direct-input line and Poll Device are there, but hidden.
    const std::vector<QWidget*> hidden = {w.txtInput, w.lblInput, w.btnClearInput, w.btnSendCmd,
                                          w.btnPollDev};
    for (const QWidget* control : hidden)
        EXPECT_FALSE(control->isVisibleTo(&w)) << control->objectName().toStdString();
    EXPECT_EQ(w.btnPollDev->text(), QStringLiteral("Poll Device"));
    EXPECT_EQ(w.lblInput->text(), QStringLiteral("Input (Direct):"));

    // Printer 0 stays at the top; the others stack at the bottom, the last one ending 40 twips
    // (under 3 pixels) above the panel's lower edge.
    EXPECT_EQ(w.btnMain[0]->y(), 1);
    // The last button must end in the three pixels just above the panel's height: for a height of
    // 400, 397 <= lastBottom < 400.
    const int lastBottom = w.btnMain[2]->y() + w.btnMain[2]->height();
    EXPECT_GE(lastBottom, w.PicPrntrs->height() - 3);
    EXPECT_LT(lastBottom, w.PicPrntrs->height());
    // Buttons 1 and 2 touch, with no gap between them.
    EXPECT_EQ(w.btnMain[1]->y() + w.btnMain[1]->height(), w.btnMain[2]->y());
    // The sub-functions form a column under the selected printer's button.
    EXPECT_GT(w.btnSub[0]->y(), w.btnMain[0]->y() + w.btnMain[0]->height());
    EXPECT_GT(w.lblSub[0]->y(), w.btnSub[0]->y());
    EXPECT_GT(w.btnSub[1]->y(), w.lblSub[0]->y());
}

TEST_F(ConsolePanelTest, AProgramFolderGivenAsARelativePathLoadsThePanel) {
    // Started from the folder above the program folder, with PELCOR_HOME naming it relatively.
    const std::filesystem::path folder(home.path());
    const std::filesystem::path startedIn = std::filesystem::current_path();
    // From the folder one level up, the bare folder name in PELCOR_HOME names the program folder
    // relatively.
    std::filesystem::current_path(folder.parent_path());
    {
        const testsupport::ScopedEnv relative("PELCOR_HOME", folder.filename().string());
        // Repeated after PELCOR_HOME changes, in the same order as the fixture constructor, before
        // the window is built.
        platform::Paths::setProgramName("pelcor");
        frmMain& w = open();
        EXPECT_EQ(statusText(), QString());
        EXPECT_EQ(w.btnMain.count(), 3);
        EXPECT_EQ(view(), "commands");
        EXPECT_EQ(items(w.lstCmds), (QStringList{QStringLiteral("Identity"), QStringLiteral("Hello line")}));
        EXPECT_EQ(platform::Paths::toHost(ConfigListFile), home.file("m410.ini"));
        // Destroyed inside the block, so the window never outlives the variable and working
        // directory it was built under.
        window.reset();
    }
    std::filesystem::current_path(startedIn);
    // Called again once the working directory and variable are restored, before the fixture's own
    // teardown runs.
    platform::Paths::setProgramName("pelcor");
}

TEST_F(ConsolePanelTest, PrinterButtonsSelectTheirPrinterAndSubFunctionsTheirView) {
    frmMain& w = open();
    // P440's first entry is a demo, so selecting the printer performs it and the demo frame is
    // shown.
    w.btnMain[1]->click();
    EXPECT_EQ(w.SelectedPrinterName, "P440");
    EXPECT_EQ(shownSubFunctions(), (std::vector<int>{2, 3}));
    EXPECT_EQ(view(), "demo");
    EXPECT_EQ(w.fraFunction->title(), QStringLiteral("P440 Receipts"));
    // Printers up to the selected one stack from the top, the rest at the bottom.
    EXPECT_EQ(w.btnMain[1]->y(), w.btnMain[0]->y() + w.btnMain[0]->height());
    EXPECT_GT(w.btnMain[2]->y(), w.lblSub[3]->y());

    // A folder of any file type ("*"), then a folder of scripts: the script view on that folder,
    // with the files of its type, names matched without regard to case.
    w.btnSub[3]->click();
    EXPECT_EQ(view(), "script");
    EXPECT_EQ(w.fraScript->title(), QStringLiteral("P440 Logos"));
    EXPECT_EQ(w.filSelect->path(), QString::fromStdString(home.file("logos")));
    EXPECT_EQ(items(w.filSelect), (QStringList{QStringLiteral("readme"), QStringLiteral("x.lgo")}));
    // Index 1 is only shown under M410, so M410 is selected first; its TXT type becomes *.txt,
    // B.TXT is listed, and c.bin and the subfolder's d.txt are not.
    w.btnMain[0]->click();
    w.btnSub[1]->click();
    EXPECT_EQ(w.filSelect->pattern(), QStringLiteral("*.txt"));
    EXPECT_EQ(items(w.filSelect), (QStringList{QStringLiteral("a.txt"), QStringLiteral("B.TXT")}));
    // No file is picked until one is clicked in the list.
    EXPECT_TRUE(w.txtFile->text().isEmpty());

    // The last printer selected: every button at the top.
    w.btnMain[2]->click();
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(w.btnMain[i]->y(), w.btnMain[0]->y() + i * w.btnMain[0]->height());
    EXPECT_LT(w.btnMain[2]->y(), w.btnSub[4]->y());
    EXPECT_EQ(shownSubFunctions(), (std::vector<int>{4, 5}));
    EXPECT_EQ(statusText(), QString());
}

TEST_F(ConsolePanelTest, AFolderEntryReopensWhereTheUserLastBrowsed) {
    frmMain& w = open();
    w.btnSub[1]->click();
    // Setting the folder list's path refreshes the file list to that folder, as the next line
    // checks.
    w.DirSelect->setPath(QString::fromStdString(home.file("scripts/sub")));
    EXPECT_EQ(items(w.filSelect), QStringList{QStringLiteral("d.txt")});
    w.filSelect->setCurrentRow(0);
    w.filSelect_Click();
    EXPECT_EQ(w.txtFile->text(), QString::fromStdString(home.file("scripts/sub/d.txt")));

    // Switching to the command list clears the picked file, but the browsed folder is remembered
    // for the next time the script entry opens.
    w.btnSub[0]->click();
    EXPECT_TRUE(w.txtFile->text().isEmpty());
    w.btnSub[1]->click();
    EXPECT_EQ(w.filSelect->path(), QString::fromStdString(home.file("scripts/sub")));
}

TEST_F(ConsolePanelTest, APrintersFileEntryReplacesThePanelAndPerformsItsFirstEntry) {
    frmMain& w = open();
    // Kept to check that the first printer and first sub-function button survive the reload as the
    // same objects.
    QPushButton* const firstPrinter = w.btnMain[0];
    QPushButton* const firstSubFunction = w.btnSub[0];
    w.btnMain[2]->click();
    w.btnSub[5]->click();
    ASSERT_EQ(w.btnMain.count(), 1);
    EXPECT_EQ(w.btnMain[0]->text(), QStringLiteral("Other"));
    EXPECT_TRUE(w.btnMain[0]->isVisibleTo(&w));
    EXPECT_EQ(w.btnSub.count(), 1);
    // Element 0 of each family is kept; the others are gone once the clicks have been handled.
    EXPECT_EQ(w.btnMain[0], firstPrinter);
    EXPECT_EQ(w.btnSub[0], firstSubFunction);
    // The other buttons are removed with deferred deletion; flushing DeferredDelete leaves two
    // buttons (one printer, one sub-function) and one label.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.PicPrntrs->findChildren<QPushButton*>().size(), 2);
    EXPECT_EQ(w.PicPrntrs->findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(w.SelectedPrinterName, "Other");
    EXPECT_EQ(view(), "commands");
    EXPECT_EQ(w.fraCommands->title(), QStringLiteral("Other Commands"));
    EXPECT_EQ(statusText(), QString());

    // Sent from the script view, a printers file does the same.
    w.LoadPrinters("\\SUPrinters.ini");
    EXPECT_EQ(w.btnMain.count(), 3);
    w.txtFile->setText(QString::fromStdString(home.file("more.ini")));
    // With a PTRLOAD file in txtFile, sending loads it as a printers file instead of sending it to
    // a port.
    w.AutoToSendCmd();
    EXPECT_EQ(w.btnMain.count(), 1);
    EXPECT_EQ(w.SelectedPrinterName, "Other");
}

TEST_F(ConsolePanelTest, APrintersFileThatLoadsItselfAgainIsRefusedInsteadOfLoopingForEver) {
    // loop.ini's only entry names loop.ini itself, so performing the first entry on each load
    // would load it again without end.
    home.write("loop.ini", "[QZTYPE]\r\nQZ=PTRLOAD\r\n[Printers]\r\nNumButtons=1,Loop\r\n"
                           "Loop=1,Self\r\nSelf=Self,Loop,loop.ini,,cmd.bmp\r\n");
    home.write("SUPrinters.ini", "[Printers]\r\nNumButtons=1,Start\r\nStart=1,Go\r\n"
                                 "Go=Go,Go,loop.ini,,cmd.bmp\r\n");
    frmMain& w = open();
    // The file is loaded once, selecting Loop, and the second attempt is refused with the status
    // line below.
    EXPECT_EQ(w.SelectedPrinterName, "Loop");
    EXPECT_EQ(items(w.lstStatus).join(QString()), QStringLiteral("Printer configuration file loads itself again: ") +
                                QString::fromStdString(home.file("loop.ini")));
}

TEST_F(ConsolePanelTest, SubFunctionFaultsAreShownOnTheConsole) {
    // Five entries: a file without a QZTYPE section, a missing folder, an unsupported TIF type, an
    // NVRAM file, and a folder without a file type.
    home.write("faults.ini", "[Printers]\r\nNumButtons=1,Faults\r\n"
                             "Faults=5,Untyped,Gone,Tif,Other,Empty\r\n"
                             "Untyped=Untyped,Untyped,untyped.ini,,cmd.bmp\r\n"
                             "Gone=Gone,Gone,nowhere,TXT,cmd.bmp\r\n"
                             "Tif=Tif,Tif,scripts,TIF,cmd.bmp\r\n"
                             "Other=Other,Other,nvram.ini,,cmd.bmp\r\n"
                             "Empty=Empty,Empty,empty,,cmd.bmp\r\n");
    home.write("untyped.ini", "[Configure]\r\nNumConfig=1\r\nCA1=A,1B 40,0\r\n");
    home.write("nvram.ini", "[QZTYPE]\r\nQZ=NVRAM\r\n");
    home.write("empty/e.txt", "");
    frmMain& w = open();
    w.LoadPrinters("faults.ini");
    // Selecting the printer performs entry 0 once; each case clears the status list first, so only
    // that entry's line is compared.
    w.ProcessMain(0);
    struct Case {
        int entry;
        std::string view;
        QString line; // "" for none
    };
    // Entry 1's line carries the error number, its text and the host path of the missing folder;
    // the NVRAM entry shows no view and no line.
    const std::vector<Case> cases = {
        {0, "none", QStringLiteral("Invalid configuration file")},
        {1, "script", QStringLiteral("frmMain, ProcessSubFcn Error: 76 Path not found [") +
                          QString::fromStdString(home.path()) + QStringLiteral("/nowhere]")},
        {2, "script", QStringLiteral("Unsupported file type in configuration file")},
        {3, "none", QString()},
        {4, "script", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        w.lstStatus->clear();
        w.btnSub_Click(c.entry);
        EXPECT_EQ(view(), c.view);
        EXPECT_EQ(items(w.lstStatus).join(QString()), c.line);
        // An unknown file type leaves the pattern as it was.
        if (c.entry == 2) {
            EXPECT_EQ(w.filSelect->pattern(), QStringLiteral("*.*"));
        }
    }
    // A folder entry without a file type offers scripts.
    EXPECT_EQ(w.filSelect->pattern(), QStringLiteral("*.txt"));
    EXPECT_EQ(items(w.filSelect), QStringList{QStringLiteral("e.txt")});
}

TEST_F(ConsolePanelTest, APrinterWithoutSubFunctionsPerformsNone) {
    home.write("SUPrinters.ini", std::string("[Printers]\r\nNumButtons=2,Idle,M410\r\nIdle=0,none\r\n"
                                             "M410=1,M410Cmd\r\n") +
                                     "M410Cmd=Commands,M410 Commands,m410.ini,,cmd.bmp\r\n");
    frmMain& w = open();
    // Idle has zero entries, so nothing is performed at load, yet the command frame is still the
    // one shown, empty.
    EXPECT_EQ(w.SelectedPrinterName, "Idle");
    EXPECT_EQ(view(), "commands");
    EXPECT_EQ(w.lstCmds->count(), 0);
    w.btnMain[1]->click();
    EXPECT_EQ(w.lstCmds->count(), 2);
    // Selecting it again performs no sub-function of another printer; the view stays.
    w.btnMain[0]->click();
    EXPECT_EQ(w.SelectedPrinterName, "Idle");
    EXPECT_TRUE(shownSubFunctions().empty());
    EXPECT_EQ(view(), "commands");
    EXPECT_EQ(w.fraCommands->title(), QStringLiteral("M410 Commands"));
    EXPECT_EQ(statusText(), QString());
}

TEST_F(ConsolePanelTest, WithoutAPrintersFileTheCommandViewStays) {
    // An empty printers file is refused; the window keeps its default command view, hides the
    // first printer button and has no printer name.
    home.write("SUPrinters.ini", "");
    frmMain& w = open();
    EXPECT_EQ(statusText(), QStringLiteral("Invalid printer configuration file"));
    EXPECT_EQ(view(), "commands");
    EXPECT_FALSE(w.btnMain[0]->isVisibleTo(&w));
    EXPECT_EQ(w.SelectedPrinterName, "");
}

TEST_F(ConsolePanelTest, APickedCommandFillsTheBoxesAndADoubleClickSendsIt) {
    auto port = addPort(1);
    // The fake port answers the identity bytes with a 17-byte reply ending in a NUL, matching
    // CA1's read count.
    port->replyTo(kIdentity, {std::string("_SIMULATOR TP-80\0", 17)});
    frmMain& w = open();
    ASSERT_EQ(w.selectedPort(), 1);

    w.lstCmds->setCurrentRow(1);
    // CA2 has no count field, so the count box is emptied.
    w.lstCmds_Click();
    EXPECT_EQ(w.cboCommand->currentText(), QStringLiteral("\"Hello\" 0A"));
    EXPECT_TRUE(w.txtInCount->text().isEmpty());

    // A typed count is overwritten by the picked entry's 17.
    w.txtInCount->setText(QStringLiteral("99"));
    w.lstCmds->setCurrentRow(0);
    w.lstCmds_Click();
    EXPECT_EQ(w.txtInCount->text(), QStringLiteral("17"));
    w.lstCmds_DblClick();
    // passUntil steps the fake engine until the response view shows the reply; the trailing NUL
    // appears as "(00)".
    ASSERT_TRUE(passUntil([&] { return w.txtResponse->response() == "_SIMULATOR TP-80 (00) "; }))
        << w.txtResponse->response();
    EXPECT_EQ(port->writes, std::vector<std::string>{kIdentity});
    // The read count reaches the port as one ReadCount 17 request.
    EXPECT_EQ(port->count("ReadCount 17"), 1);
    // Picked from the list, not typed: the history stays empty.
    EXPECT_EQ(w.cboCommand->count(), 0);
}

TEST_F(ConsolePanelTest, TheEditorHoldsTheEngineAndTheListIsReadAgainWhenItCloses) {
    bool heldWhileOpen = false;
    int opened = 0;
    // Stands in for the editor: it records whether the engine is held and, on the first call only,
    // rewrites m410.ini with a third entry as an edit would.
    consoleProcedures().ShowCommandListEditor = [&] {
        ++opened;
        heldWhileOpen = !EngineFree();
        if (opened == 1)
            home.write("m410.ini", "[QZTYPE]\r\nQZ=CMD\r\n[Configure]\r\nNumConfig=3\r\n"
                                   "CA1=Identity,1D 49 40 27,17\r\nCA2=Hello line,\"Hello\" 0A\r\n"
                                   "CA3=Reset,1D FF,0\r\n");
    };
    frmMain& w = open();
    // With an editor hook installed, the maintenance button is offered.
    EXPECT_TRUE(w.btnMaintenance->isVisibleTo(&w));
    w.btnMaintenance->click();
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_TRUE(EngineFree());
    EXPECT_EQ(items(w.lstCmds).size(), 3);
    EXPECT_EQ(items(w.lstCmds).last(), QStringLiteral("Reset"));

    // Closed without a change, the list is read again all the same.
    w.lstCmds->item(0)->setText(QStringLiteral("stale"));
    w.btnMaintenance->click();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(items(w.lstCmds).first(), QStringLiteral("Identity"));
}

TEST_F(ConsolePanelTest, ADemoKeySendsItsScriptFromTheProgramFolder) {
    addPort(1);
    std::vector<std::string> scripts;
    // Records script paths instead of running them; empty names are ignored.
    engineProcedures().RunScript = [&](int, bool, const std::string& name) {
        if (!name.empty())
            scripts.push_back(name);
    };
    frmMain& w = open();
    w.btnMain[1]->click();
    ASSERT_EQ(w.btnFcns.count(), 2);
    EXPECT_EQ(w.lblHding[0]->text(), QStringLiteral("Sales receipts"));
    EXPECT_EQ(w.btnFcns[0]->text(), QStringLiteral("Short receipt"));
    EXPECT_EQ(w.btnFcns[1]->pos(), QPoint(160, 48));
    EXPECT_TRUE(w.btnFcns[1]->isVisibleTo(&w));

    w.btnFcns[0]->click();
    // The script name is joined to the program folder with '/' and keeps its space.
    EXPECT_EQ(scripts, std::vector<std::string>{home.path() + "/demo receipt.txt"});
    EXPECT_TRUE(work(1).ScriptActive);

    // A key without a script sends nothing.
    work(1).ScriptActive = false;
    w.btnFcns[1]->click();
    EXPECT_EQ(statusText(), QStringLiteral("Invalid Demo script file name"));
    EXPECT_EQ(scripts.size(), 1u);
    EXPECT_FALSE(work(1).ScriptActive);

    // A demo file that cannot be read leaves no key of the old demo.
    w.ReceiptDemo(home.write("broken.ini", "[QZTYPE]\r\nQZ=DEMO\r\n"));
    EXPECT_EQ(w.btnFcns.count(), 1);
    EXPECT_FALSE(w.btnFcns[0]->isVisibleTo(&w));
    EXPECT_EQ(w.btnFcns[0]->text(), QStringLiteral("Short receipt"));
    EXPECT_TRUE(w.DemoScripts.empty());
    EXPECT_EQ(items(w.lstStatus).last(), QStringLiteral("Invalid Demo configuration file"));
}

TEST_F(ConsolePanelTest, AFilePickedInAFolderWithLettersBeyondAsciiIsSentByItsOwnPath) {
    addPort(1);
    // The folder name is written as UTF-8 bytes, and the path sent must be those same bytes.
    const std::string script = home.write("scripts/K\xc3\xbc" "che/model.txt", "[TEX] Hello\n");
    std::vector<std::string> scripts;
    engineProcedures().RunScript = [&](int, bool, const std::string& name) {
        if (!name.empty())
            scripts.push_back(name);
    };
    frmMain& w = open();
    w.btnSub[1]->click(); // the script folder
    const QList<QListWidgetItem*> folder =
        w.DirSelect->findItems(QString::fromUtf8("K\xc3\xbc" "che"), Qt::MatchExactly);
    ASSERT_EQ(folder.size(), 1);
    // Emitting itemActivated enters the folder as a double-click or Enter would.
    emit w.DirSelect->itemActivated(folder.first());
    ASSERT_EQ(items(w.filSelect), QStringList{QStringLiteral("model.txt")});
    w.filSelect->setCurrentRow(0);
    w.filSelect_Click();
    EXPECT_EQ(w.txtFile->text(), QString::fromUtf8(script));

    w.btnSend->click();
    EXPECT_EQ(statusText(), QString());
    EXPECT_EQ(scripts, std::vector<std::string>{script});
}

TEST_F(ConsolePanelTest, AccessToSendCmdSendsWhatTheControlsHold) {
    auto port = addPort(1);
    std::vector<std::string> scripts;
    engineProcedures().RunScript = [&](int, bool, const std::string& name) {
        if (!name.empty())
            scripts.push_back(name);
    };
    frmMain& w = open();

    // The command frame parked off the window is still the active one.
    w.fraCommands->setLeft(-5000);
    w.cboCommand->setEditText(QStringLiteral("1D 49 40 27"));
    w.txtInCount->setText(QStringLiteral("17"));
    // Called through the console hook rather than the window, so this also shows the window
    // installed that hook.
    consoleProcedures().AccessToSendCmd();
    EXPECT_EQ(work(1).SendBuffer, kIdentity);
    // The count of 17 arms a read along with the write.
    EXPECT_TRUE(work(1).ReadArmPending);

    // kHiddenLeft puts the command frame out of use, so the script view's file is sent instead.
    w.fraCommands->setLeft(ViewFrame::kHiddenLeft);
    w.txtFile->setText(QString::fromStdString(home.file("scripts/a.txt")));
    w.AccessToSendCmd();
    EXPECT_EQ(scripts, std::vector<std::string>{home.file("scripts/a.txt")});
}

TEST_F(ConsolePanelTest, EveryWindowActsOnTheSelectedLineWhereverTheCurrentRowIs) {
    addPort(1);
    addPort(2, "TCP, 127.0.0.1, 9100, ON");
    frmMain& w = open();
    frmKW& kw = w.KwPage();
    // Lists the ports with a write queued, then clears both flags so each check sees only the last
    // action's writes.
    const auto queuedOn = [&] {
        std::vector<int> ports;
        for (int p = 1; p <= 2; ++p)
            if (work(p).WritePending)
                ports.push_back(p);
        work(1).WritePending = work(2).WritePending = false;
        return ports;
    };
    // NoUpdate moves the current row without changing the selection, so the two can point at
    // different lines.
    const auto moveCurrentRow = [&](int row) {
        w.lstPorts->selectionModel()->setCurrentIndex(w.lstPorts->model()->index(row, 0),
                                                      QItemSelectionModel::NoUpdate);
    };

    struct Case {
        int selectedRow;     // -1: no line selected
        int currentRow;
        int port;
    };
    // Selection and current row on different lines both ways, then a current row with nothing
    // selected; the port follows the selected line, and with none selected nothing is queued and
    // ConfigPort becomes 0.
    for (const Case c : {Case{0, 1, 1}, Case{1, 0, 2}, Case{-1, 1, 0}}) {
        SCOPED_TRACE(c.selectedRow);
        w.lstPorts->clearSelection();
        if (c.selectedRow >= 0)
            w.lstPorts->setCurrentRow(c.selectedRow);
        moveCurrentRow(c.currentRow);
        ASSERT_EQ(w.lstPorts->currentRow(), c.currentRow);
        w.lstStatus->clear();

        EXPECT_EQ(w.selectedPort(), c.port);
        // PortListIndex is zero-based, so port 2 gives 1 and no selection gives -1.
        EXPECT_EQ(static_cast<ScriptWindows&>(w).PortListIndex(), c.port - 1); // for scripts
        w.btnReset->click();
        EXPECT_EQ(queuedOn(), c.port ? std::vector<int>{c.port} : std::vector<int>{});
        kw.cmdKWReset_Click();
        EXPECT_EQ(queuedOn(), c.port ? std::vector<int>{c.port} : std::vector<int>{});
        // Set to -1 first, so the check shows btnPrntConfig_Click wrote the value, including 0
        // when no line is selected.
        ConfigPort = -1;
        w.btnPrntConfig_Click();
        EXPECT_EQ(ConfigPort, c.port);
    }
}

TEST_F(ConsolePanelTest, TheReadOutIsHandedTheSelectedPortAndPrinter) {
    addPort(1);
    addPort(2, "TCP, 127.0.0.1, 9100, ON");
    frmMain& w = open();
    std::vector<QPoint> opened;
    // Replaces the read-out form with a recorder of the position it is opened at, which must be
    // the main window's.
    consoleProcedures().ShowConfigInForm = [&](int left, int top) { opened.emplace_back(left, top); };
    w.lstPorts->setCurrentRow(1);

    w.btnPrntConfig->click();
    EXPECT_EQ(opened, std::vector<QPoint>{w.pos()});
    EXPECT_EQ(ConfigPort, 2);
    EXPECT_EQ(ConfigPortLine, "TCP, 127.0.0.1, 9100, ON");
    EXPECT_EQ(ConfigPrinterName, "M410");
    // The definition and image files stay empty unless an NVRDIR file is sent.
    EXPECT_EQ(ConfigDefFile, "");
    EXPECT_EQ(ConfigQzFile, "");

    w.btnMain[1]->click();
    w.btnPrntConfig_Click();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(ConfigPrinterName, "P440");

    // An NVRDIR file sent from the script view hands over itself and its stored image.
    home.write("nvr/m41dir.ini", "[QZTYPE]\r\nQZ=NVRDIR\r\nQZFILE=image.dat\r\n");
    w.txtFile->setText(QString::fromStdString(home.file("nvr/m41dir.ini")));
    w.AutoToSendCmd();
    EXPECT_EQ(ConfigDefFile, home.file("nvr/m41dir.ini"));
    // QZFILE is resolved against the folder of the definition file.
    EXPECT_EQ(ConfigQzFile, home.file("nvr/image.dat"));
    EXPECT_EQ(opened.size(), 3u);

    // With no port line selected nothing opens.
    w.lstStatus->clear();
    w.lstPorts->setCurrentRow(-1);
    w.btnPrntConfig_Click();
    // The error line is reported instead of opening the read-out without a port.
    EXPECT_EQ(statusText(), QStringLiteral("frmMain, btnPrntConfig Error: 9 Subscript out of range"));
    EXPECT_EQ(opened.size(), 3u);
}

} // namespace
