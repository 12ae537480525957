/*
 * Checks that pelcor's start-up installs every entry of the engine and console procedure tables,
 * and drives the read-out window over a stored image. The fixture writes a printers file, a
 * command list, a device map onto a pty and a Startup.ini into a temporary program folder, and
 * routes work through a Qt dispatcher. start() makes the procedures before the start-up window, so
 * their entries are in place when Form_Load runs, then waits until the window's first tick has
 * made the console. The second test reads out, saves, clears, closes and reopens the window; the
 * third closes it while a long listing yields under a stepping clock.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "console/console_procedures.h"
#include "console/console_window.h"
#include "console/engine_driver.h"
#include "console/pelcor_procedures.h"
#include "console/readout/config_in_window.h"
#include "console/readout/readout_state.h"
#include "console/save_file_dialog.h"
#include "console/startup_window.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/qt/qt_dispatcher.h"
#include "script/engine_procedures.h"
#include "tests/console/readout/readout_fixture.h"
#include "tests/script/engine_fixture.h"
#include "tests/support/procedure_entries.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::emptyEntries;
using testsupport::kProcedureEntrySize;

// Every member of these tables is a procedure entry, so a table that gains an entry without the
// lists below gaining it fails to build.
static_assert(sizeof(EngineProcedures) == 10 * kProcedureEntrySize);
static_assert(sizeof(ConsoleProcedures) == 6 * kProcedureEntrySize);

// Hands every engine entry to emptyEntries by name, paired with whether it is set; the start-up
// test expects no names back.
std::vector<std::string> emptyEngineEntries() {
    const EngineProcedures& p = engineProcedures();
    return emptyEntries({
        {"RunScript", bool(p.RunScript)},
        {"DownloadFile", bool(p.DownloadFile)},
        {"FlashDownload", bool(p.FlashDownload)},
        {"BootDownload", bool(p.BootDownload)},
        {"ImagerBankDownload", bool(p.ImagerBankDownload)},
        {"DownloadResponse", bool(p.DownloadResponse)},
        {"ProcessConfigFile", bool(p.ProcessConfigFile)},
        {"UnloadMainForm", bool(p.UnloadMainForm)},
        {"ProcessTiffFile", bool(p.ProcessTiffFile)},
        {"TiffErrText", bool(p.TiffErrText)},
    });
}

std::vector<std::string> emptyConsoleEntries() {
    const ConsoleProcedures& p = consoleProcedures();
    return emptyEntries({
        {"LoadPrinters", bool(p.LoadPrinters)},
        {"PrintConfig", bool(p.PrintConfig)},
        {"AccessToSendCmd", bool(p.AccessToSendCmd)},
        {"ShowConfigInForm", bool(p.ShowConfigInForm)},
        {"ReadStoredImage", bool(p.ReadStoredImage)},
        {"ShowCommandListEditor", bool(p.ShowCommandListEditor)},
    });
}

// pelcor's start-up as the program makes it, in a program folder of its own: its procedures, then
// the start-up window, whose first tick makes the console.
class PelcorStartUp : public ::testing::Test {
protected:
    // Fake-free wall milliseconds the dispatcher may spend before the console must exist.
    static constexpr int kWaitMs = 15000;

    PelcorStartUp() {
        resetEngineAndPorts();
        // The console table is cleared so that only what PelcorProcedures installs is seen by the
        // first test.
        consoleProcedures() = {};
        platform::Paths::setProgramName("pelcor");
        platform::setDispatcher(&dispatcher);
        // One printer, M420, with a single Commands entry that points at commands.ini.
        home.write("SUPrinters.ini", "[Printers]\r\nNumButtons=1,M420\r\nM420=1,Commands\r\n"
                                     "Commands=Commands,M420 Commands,commands.ini,,\r\n");
        // QZ=CMD types the file as a command list; NumConfig=0 gives it no configuration items.
        home.write("commands.ini", "[QZTYPE]\r\nQZ=CMD\r\n[Configure]\r\nNumConfig=0\r\n");
        // A serial port whose printer is silent: a stored image needs no word from it.
        home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
        // COM1 switched on, so configuring the devices opens the pty's slave side.
        home.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\n");
    }
    ~PelcorStartUp() override {
        // The port is closed while the pty it uses is still open; members go only after this body.
        if (PortCollection.contains("COM1"))
            PortCollection.item(1)->CloseComm();
        // Torn down in the reverse of the order start() made them.
        startup.reset();
        procedures.reset();
        resetReadOutState();
        resetEngineAndPorts();
        consoleProcedures() = {};
        platform::setDispatcher(nullptr);
    }

    frmMain& start() {
        procedures = std::make_unique<PelcorProcedures>();
        startup = std::make_unique<frmStartup>(driver, "", [](int) {});
        startup->Form_Load();
        // The console appears only once the dispatcher has run the start-up window's tick.
        EXPECT_TRUE(dispatcher.waitFor(kWaitMs, [&] { return startup->mainForm() != nullptr; }));
        return *startup->mainForm();
    }

    // The read-out window on the screen, if one is there.
    static frmConfigIn* shownReadOut() {
        // Only a visible window counts, so a read-out window that was unloaded reads as none.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<frmConfigIn*>(widget); window && window->isVisible())
                return window;
        return nullptr;
    }

    static std::vector<std::string> items(const QListWidget& list) {
        std::vector<std::string> lines;
        for (int i = 0; i < list.count(); ++i)
            lines.push_back(list.item(i)->text().toStdString());
        return lines;
    }

    testsupport::TempFolder home;
    testsupport::ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
    testsupport::PtyPair pty;
    platform::QtDispatcher dispatcher;
    EngineDriver driver{dispatcher};
    std::unique_ptr<PelcorProcedures> procedures;
    std::unique_ptr<frmStartup> startup;
};

TEST_F(PelcorStartUp, InstallsEveryEntryOfTheProcedureTablesItUses) {
    start();
    EXPECT_EQ(emptyEngineEntries(), std::vector<std::string>{});
    EXPECT_EQ(emptyConsoleEntries(), std::vector<std::string>{});
}

TEST_F(PelcorStartUp, AStoredImageIsReadOutAndSavedThroughTheReadOutWindow) {
    // 261 bytes as a printer sends them: a 3-byte header, 256 data bytes, 2 closing bytes.
    std::string data(256, '\0');
    // The data starts with M420 and byte 7 at offset 4; the header bytes before it are not counted
    // in the offsets, so the definitions below read M420 and 7.
    data.replace(0, 4, "M420");
    data[4] = '\x07';
    home.write("nvr/image.dat", "HDR" + data + "\xEE\xEE");
    // NVRDIR names image.dat as the stored image; Model is text taken from offset 0 and Density a
    // value taken from offset 4.
    home.write("nvr/stored.ini", "[QZTYPE]\r\nQZ=NVRDIR\r\nQZFILE=image.dat\r\n[NVRAM]\r\nNumLines=2\r\n"
                                 "NV1=TEXT,Model,0,=4\r\nNV2=VALUE,Density,4\r\n");
    // Each row is the name in a fixed-width column followed by the value read from the image.
    const std::vector<std::string> lines = {"  Model                      M420",
                                            "  Density                    7"};
    frmMain& console = start();
    console.txtFile->setText(QString::fromStdString(home.file("nvr/stored.ini")));
    // With the typed file in the text box, this opens the read-out window, as the assertions below
    // show.
    console.AutoToSendCmd();

    frmConfigIn* window = shownReadOut();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Configuration"));
    // The read-out window opens at the console's own position.
    EXPECT_EQ(window->pos(), console.pos());
    EXPECT_EQ(window->btnConfiguration->text(), QStringLiteral("Get Configuration"));
    EXPECT_EQ(window->fraSelect->title(), QStringLiteral("Display and"));
    EXPECT_TRUE(window->lstStatus->font().fixedPitch());

    // Save asks for the file first; the lines go to the list and the file.
    window->chkSave->setChecked(true);
    // A zero-delay timer fires once the modal file dialog's event loop runs, so it can fill in the
    // name and close the dialog that the click below opens.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<frmFileName*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->txtFileName->setText(QStringLiteral("settings"));
        dialog->btnExit->click();
    });
    window->btnConfiguration->click();
    EXPECT_EQ(items(*window->lstStatus), lines);
    // The name "settings" becomes settings.txt in the program folder, each line ending with CR LF.
    EXPECT_EQ(testsupport::TempFolder::read(home.file("settings.txt")),
              lines[0] + "\r\n" + lines[1] + "\r\n");

    window->btnClear->click();
    EXPECT_EQ(window->lstStatus->count(), 0);

    // Exit unloads the window; the console's button opens a fresh one.
    window->btnExit->click();
    EXPECT_EQ(shownReadOut(), nullptr);
    console.btnPrntConfig->click();
    frmConfigIn* again = shownReadOut();
    ASSERT_NE(again, nullptr);
    // The fresh window starts with Save unchecked and no definition file, so nothing of the first
    // window carries over.
    EXPECT_FALSE(again->chkSave->isChecked());
    EXPECT_EQ(ConfigDefFile, "");
}

// A clock that moves 10 ms each time it is read: every few definition lines take long enough
// for the read-out to yield.
class SteppingClock : public platform::Clock {
public:
    // Every read moves time by 10 ms, so a long listing soon sees its time slice spent; waitUntil
    // never blocks and reports whether one more read reaches the deadline.
    int64_t nowMs() const override { return now_ += 10; }
    bool waitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, int64_t deadlineMs) override {
        return nowMs() >= deadlineMs;
    }

private:
    mutable int64_t now_ = 0;
};

TEST_F(PelcorStartUp, TheReadOutWindowClosedWhileALongListingYieldsGivesWayToAFreshOne) {
    std::string image;
    // 540 printable characters cycling from '!' through '~'.
    for (int i = 0; i < 540; ++i)
        image += static_cast<char>('!' + i % 94);
    home.write("nvr/image.dat", image);
    std::string definitions = "[QZTYPE]\r\nQZ=NVRDIR\r\nQZFILE=image.dat\r\n[NVRAM]\r\nNumLines=999\r\n";
    // 999 definitions, each a text line read from offset 0 with =511, so the listing is long
    // enough to yield many times.
    for (int n = 1; n <= 999; ++n)
        definitions += "NV" + std::to_string(n) + "=TEXT,Line " + std::to_string(n) + ",0,=511\r\n";
    home.write("nvr/stored.ini", definitions);
    frmMain& console = start();
    console.txtFile->setText(QString::fromStdString(home.file("nvr/stored.ini")));
    console.AutoToSendCmd();
    frmConfigIn* window = shownReadOut();
    ASSERT_NE(window, nullptr);

    // Exit is pressed at the listing's first yield; the rest of the lines open a fresh window.
    int listedWhenClosed = -1;
    // With the window as context, the timer is dropped if the window goes first; it runs at the
    // listing's first yield, records how many rows were shown, then presses Exit.
    QTimer::singleShot(0, window, [&listedWhenClosed, window] {
        listedWhenClosed = window->lstStatus->count();
        window->btnExit->click();
    });
    SteppingClock stepping;
    // The stepping clock is in place only for the click, so code after it reads the usual clock
    // again.
    platform::setClock(&stepping);
    window->btnConfiguration->click();
    platform::setClock(nullptr);

    EXPECT_GT(listedWhenClosed, 0);
    // Exit came part way through, neither before the first row nor after the last.
    EXPECT_LT(listedWhenClosed, 999);
    frmConfigIn* fresh = shownReadOut();
    ASSERT_NE(fresh, nullptr);
    const std::vector<std::string> rows = items(*fresh->lstStatus);
    ASSERT_FALSE(rows.empty());
    // The fresh window holds the listing's remaining rows; its last row is the 54 image characters
    // starting at offset 457.
    EXPECT_EQ(rows.back(), image.substr(457, 54));
    // Runs events still queued from the closed window before the fixture tears down.
    QApplication::processEvents();
}

} // namespace
