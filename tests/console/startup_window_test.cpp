/*
 * Runs the program's start-up window on the real Qt event loop, through a QtDispatcher, in a
 * temporary program folder that holds a printers file with one command list. Each test writes
 * Startup.ini, calls start() and then waits through dispatcher.waitFor until the console exists.
 * It then drives the console's widgets and checks the port list, the status list, the response
 * box, and what the simulated printers received over TCP or a pty. Globals such as AutoMode and
 * CmdFromHistory are shared between tests, so the fixture clears them and resets the engine and
 * ports on both construction and destruction.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "console/console_send.h"
#include "console/console_window.h"
#include "console/engine_driver.h"
#include "console/kw_asian_font_window.h"
#include "console/kw_window.h"
#include "console/response_view.h"
#include "console/startup_window.h"
#include "console_line/console_line_writer.h"
#include "platform/paths.h"
#include "platform/qt/qt_dispatcher.h"
#include "portmgr/port_factory.h"
#include "portmgr/startup_ini.h"
#include "script/script_interpreter.h"
#include "tests/console/qt_printing.h"
#include "tests/portmgr/scripted_port.h"
#include "tests/script/engine_fixture.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

// The simulated printer answers kIdentity with kModel, which is 17 bytes including the zero byte
// at its end; that is why the sends ask for 17. The response box shows the zero byte as " (00) ".
const std::string kIdentity("\x1d\x49\x40\x27", 4);
const std::string kModel("_SIMULATOR TP-80\0", 17);
const QString kModelShown = QStringLiteral("_SIMULATOR TP-80 (00) ");

// The printer panel of these tests: one printer whose one sub-function is a command list.
const std::string kPrinters = "[Printers]\r\nNumButtons=1,TP-80\r\nTP-80=1,Commands\r\n"
                              "Commands=Commands,TP-80 Commands,commands.ini,,commands.bmp\r\n";
// NumConfig=2 gives the two entries, Model and Version, that the command lists show. The count of
// 17 on CA1 is what selecting it puts into txtInCount.
const std::string kCommands = "[QZTYPE]\r\nQZ=CMD\r\n[Configure]\r\nNumConfig=2\r\n"
                              "CA1=Model,1D 49 40 27,17\r\nCA2=Version,1D 49 40 A3,6\r\n";

// While it lives, no widget gets the event that tells it its window was activated, as on a
// display without a window manager.
class WithoutActivation : public QObject {
public:
    // Installed on the application, the filter sees the events of every object.
    WithoutActivation() { QApplication::instance()->installEventFilter(this); }
    ~WithoutActivation() override { QApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true drops each WindowActivate; every other event goes on to the base filter,
        // which lets it through.
        return event->type() == QEvent::WindowActivate || QObject::eventFilter(watched, event);
    }
};

// The program's start-up on the real event loop, in a program folder of its own.
class StartupTest : public ::testing::Test {
protected:
    static constexpr int kWaitMs = 15000;

    StartupTest() {
        resetEngineAndPorts();
        platform::Paths::setProgramName("pelcor");
        platform::setDispatcher(&dispatcher);
        AutoMode = false;
        AutoModeText.clear();
        CmdFromHistory = false;
        writePrinters();
    }
    // The windows are closed before the engine is reset and before the port maker and the
    // dispatcher are removed.
    ~StartupTest() override {
        stop();
        resetEngineAndPorts();
        setPortMaker(nullptr);
        platform::setDispatcher(nullptr);
    }

    // Loads the start-up window with `commandLine`, as the program does.
    void start(const std::string& commandLine = {}) {
        // The exit callback only records the code, so a test can press Exit and then check for 0
        // without the process ending.
        startup = std::make_unique<frmStartup>(driver, commandLine,
                                               [this](int code) { exitCodes.push_back(code); });
        setMainWindowServices(startup.get());
        startup->Form_Load();
    }

    // Closes the windows (the console first), as a new start would find things.
    void stop() {
        startup.reset();
        setMainWindowServices(nullptr);
    }

    // This turns the event loop through the dispatcher until done holds or ms pass. A false result
    // is what makes the EXPECT_TRUE around it fail.
    bool waitUntil(const std::function<bool()>& done, int ms = kWaitMs) {
        return dispatcher.waitFor(ms, done);
    }

    // The console, once the start-up tick has shown it; the wait fails the test otherwise.
    frmMain& console() {
        EXPECT_TRUE(waitUntil([&] { return startup->mainForm() != nullptr; }));
        return *startup->mainForm();
    }

    QStringList portLines() {
        QStringList lines;
        for (int i = 0; i < console().lstPorts->count(); ++i)
            lines << console().lstPorts->item(i)->text();
        return lines;
    }

    // The items are joined with '|', so an empty status list gives an empty string, which the
    // tests compare with QString().
    QString statusText() {
        QStringList items;
        for (int i = 0; i < console().lstStatus->count(); ++i)
            items << console().lstStatus->item(i)->text();
        return items.join(QLatin1Char('|'));
    }

    void sendCommand(const QString& command, const QString& count) {
        console().cboCommand->setEditText(command);
        console().txtInCount->setText(count);
        console().btnSend->click();
    }

    void writeStartupIni(const std::string& text) { home.write("Startup.ini", text); }

    // Besides asking for activation, this sends the WindowActivate event itself, so the window's
    // activation handling runs even where the platform delivers none.
    static void activate(frmMain& window) {
        window.activateWindow();
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(&window, &activation);
    }

    static QString listText(const QListWidget& list) {
        QStringList items;
        for (int i = 0; i < list.count(); ++i)
            items << list.item(i)->text();
        return items.join(QLatin1Char('|'));
    }

    // The printers file, with `more` after its own sections, its command list and its picture.
    void writePrinters(const std::string& more = {}) {
        // Whatever is in `more` follows the fixture's own sections; the KW tests use it to add
        // [KWTYPE] and their page sections.
        home.write("SUPrinters.ini", kPrinters + more);
        home.write("commands.ini", kCommands);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(QString::fromStdString(home.file("commands.bmp")), "BMP");
    }

    testsupport::TempFolder home;
    // This has to come after home, whose path it reads, just as dispatcher has to come before
    // driver.
    testsupport::ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
    platform::QtDispatcher dispatcher;
    EngineDriver driver{dispatcher};
    std::unique_ptr<frmStartup> startup;
    std::vector<int> exitCodes;
};

TEST_F(StartupTest, PortsComeUpAndTheConsoleShowsThePrintersReplyUntilExit) {
    sim::SimPrinter printer;
    printer.addRule(kIdentity, kModel);
    // Each test's Startup.ini gets this port, so the TCP line reaches this simulated printer.
    const uint16_t port = printer.listenTcpOnFourDigitPort();
    ASSERT_NE(port, 0);
    writeStartupIni("[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", ON\r\n");

    start();
    frmMain& window = console();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.lblVersion->text().left(9), QStringLiteral("Version  "));
    EXPECT_TRUE(waitUntil([&] { return printer.connections() == 1; }));
    EXPECT_EQ(portLines(), QStringList{QStringLiteral("TCP, 127.0.0.1, %1, ON").arg(port)});
    EXPECT_EQ(window.selectedPort(), 1);

    sendCommand(QStringLiteral("1D 49 40 27"), QStringLiteral("17"));
    EXPECT_TRUE(waitUntil([&] { return window.txtResponse->toPlainText() == kModelShown; }))
        << window.txtResponse->toPlainText().toStdString() << " / " << statusText().toStdString();
    EXPECT_EQ(printer.received(), kIdentity);
    // A reply that arrives in full leaves no line in the status list.
    EXPECT_EQ(statusText(), QString());

    // The response box clears, and with it the port's received text.
    window.btnClearResponse->click();
    EXPECT_TRUE(window.txtResponse->toPlainText().isEmpty());
    // Clearing the response box also empties port 1's RecvText.
    EXPECT_TRUE(portRecord(1).RecvText.empty());

    window.btnExit->click();
    EXPECT_EQ(exitCodes, std::vector<int>{0});
}

TEST_F(StartupTest, APortThatFailsToOpenIsOffAndTheReasonIsShown) {
    uint16_t port = 0;
    {
        // The printer goes out of scope before start-up, so the port number it held has no
        // listener when port 1 tries to connect.
        sim::SimPrinter gone;
        port = gone.listenTcpOnFourDigitPort();
        ASSERT_NE(port, 0);
    }
    writeStartupIni("[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", ON\r\n");
    start();
    frmMain& window = console();
    EXPECT_EQ(portLines(), QStringList{QStringLiteral("TCP, 127.0.0.1, %1, OFF").arg(port)});
    EXPECT_EQ(statusText(), QStringLiteral("Port: 1.  TCP Connect Error: 10061"));

    // The engine runs all the same: a send to the port is refused with a reason.
    sendCommand(QStringLiteral("1D 49 40 27"), QString());
    // Only the last status line is checked, because the connect error is still listed above it.
    EXPECT_EQ(statusText().split(QLatin1Char('|')).last(), QStringLiteral("Port  1 is Off"));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(StartupTest, EveryTcpOrServerLineWhosePortIsNoPortNumberIsLeftOutAndTheConsoleSaysWhy) {
    // 70000 is above 65535 and 0 is below 1, so both lines are left out; the LPT1 line stays.
    writeStartupIni("[Communication]\r\nLPT1=OFF\r\nTCP=127.0.0.1, 70000, ON\r\n"
                    "SECONDARY=SERVER, 127.0.0.5, 0, ON\r\n");
    start();
    frmMain& window = console();
    EXPECT_EQ(portLines(), QStringList{QStringLiteral("LPT1, OFF")});
    EXPECT_EQ(statusText().remove(QLatin1Char('|')),
              QStringLiteral("Startup.ini TCP line left out. Invalid TCP port \"70000\": use a "
                             "number from 1 to 65535"
                             "Startup.ini SECONDARY line left out. Invalid TCP port \"0\": use a "
                             "number from 1 to 65535"));
    window.btnExit->click();
}

TEST_F(StartupTest, TheSetupWindowDoesNotOpenWhileALinkIsBeingRecovered) {
    writeStartupIni("[Communication]\r\nLPT1=OFF\r\nLPT2=OFF\r\n");
    start();
    frmMain& window = console();
    // This starts a 60000 ms timeout on port 2, which counts as active while it runs.
    startup->InitializeTimeout(2, 60000);
    window.btnSetup->click(); // no window comes up: the click returns at once
    EXPECT_EQ(statusText(), QStringLiteral("Port  2 is active"));
    window.btnExit->click();
}

TEST_F(StartupTest, DoubleClickingAPortSwitchesItOnAndOff) {
    std::vector<std::shared_ptr<ScriptedPort>> made;
    // Each port the program makes is kept, so the test can script its opening and read its calls.
    // Both OFF lines still make a port.
    setPortMaker([&](PortKind) {
        made.push_back(std::make_shared<ScriptedPort>());
        return made.back();
    });
    writeStartupIni("[Communication]\r\nCOM1=115200, DTR, OFF\r\nCOM2=9600, XON, OFF\r\n");
    start();
    frmMain& window = console();
    ASSERT_EQ(made.size(), 2u);

    window.lstPorts->setCurrentRow(1);
    window.lstPorts_DblClick();
    EXPECT_EQ(portLines(), (QStringList{QStringLiteral("COM1, 115200, DTR, OFF"),
                                        QStringLiteral("COM2, 9600, XON, ON")}));
    EXPECT_EQ(window.selectedPort(), 2);
    // Switching port 2 on opens COM2 and moves the selection to it.
    EXPECT_EQ(made[1]->calls.front(), "OpenComm COM2");

    window.lstPorts_DblClick();
    EXPECT_EQ(portLines().at(1), QStringLiteral("COM2, 9600, XON, OFF"));
    EXPECT_EQ(made[1]->calls.back(), "CloseComm");

    // When opening fails, the line stays OFF and the failure is shown.
    made[0]->openSucceeds = false;
    window.lstPorts->setCurrentRow(0);
    window.lstPorts_DblClick();
    EXPECT_EQ(portLines().at(0), QStringLiteral("COM1, 115200, DTR, OFF"));
    EXPECT_EQ(statusText(), QStringLiteral("Port: 1.  Open failed: 2"));
}

TEST_F(StartupTest, AutoModeSendsTheScriptNamedOnTheCommandLineOrInStartupIni) {
    setPortMaker([](PortKind) { return std::make_shared<ScriptedPort>(); });
    const std::string folder = home.path();
    struct Case {
        std::string commandLine;
        std::string autoModeOption;
        std::string script; // the script that runs; "" for none
    };
    // A command-line name beats the AUTOMODE entry, and its leading spaces are dropped. A relative
    // name is joined to the program folder, with any spaces inside it kept. Absolute names, in
    // either slash style, are used as given.
    const std::vector<Case> cases = {
        {"", "", ""},
        {"demo script.txt", "", folder + "/demo script.txt"},
        {"   demo.txt", "other.txt", folder + "/demo.txt"},
        {"", "auto.txt", folder + "/auto.txt"},
        {"/scripts/x.txt", "", "/scripts/x.txt"},
        {"C:\\scripts\\x.txt", "", "C:\\scripts\\x.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine + " / " + c.autoModeOption);
        std::vector<std::string> scripts;
        engineProcedures().RunScript = [&](int port, bool, const std::string& name) {
            if (!name.empty())
                scripts.push_back(name);
            portWork(port).ScriptActive = false;
        };
        writeStartupIni("[Communication]\r\nCOM1=115200, DTR, ON\r\n" +
                        (c.autoModeOption.empty() ? std::string()
                                                  : "[OTHER]\r\nAUTOMODE=" + c.autoModeOption + "\r\n"));
        start(c.commandLine);
        console();
        // The auto-mode tick comes once, a second after the start.
        EXPECT_TRUE(waitUntil([&] { return !startup->tmrAutoMode.isActive(); }));
        // The extra 100 ms would let a second auto-mode tick show itself as a second script.
        dispatcher.waitFor(100, nullptr);
        EXPECT_EQ(scripts, c.script.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{c.script});
        if (!c.script.empty()) {
            EXPECT_TRUE(startup->mainForm()->fraScript->shown());
        }
        // The globals and the engine are reset for each case because every case starts the program
        // anew.
        stop();
        resetEngineAndPorts();
        AutoMode = false;
        AutoModeText.clear();
    }
}

TEST_F(StartupTest, AResetPrinterTurnsTheSerialPortOffAndTheWatchdogBringsItBack) {
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    printer.addRule(kIdentity, kModel);
    printer.servePty(pty.masterFd());
    // devices.ini maps COM1 to the pty, so the serial port reaches the simulated printer.
    home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
    writeStartupIni("[Communication]\r\nCOM1=115200, DTR, ON\r\n");
    start();
    frmMain& window = console();
    ASSERT_EQ(portLines(), QStringList{QStringLiteral("COM1, 115200, DTR, ON")});

    window.btnReset->click();
    // The engine writes from the event loop: the test waits while serving it.
    EXPECT_TRUE(waitUntil([&] { return printer.received() == std::string("\x1d\xff", 2); }));
    EXPECT_TRUE(waitUntil([&] { return portLines().at(0).endsWith(QStringLiteral("OFF")); }));
    EXPECT_TRUE(waitUntil([&] { return portLines().at(0).endsWith(QStringLiteral("ON")); }));
    EXPECT_EQ(statusText(), QStringLiteral("COM1 open"));

    // The port that came back carries a command and its reply as before.
    sendCommand(QStringLiteral("1D 49 40 27"), QStringLiteral("17"));
    EXPECT_TRUE(waitUntil([&] { return window.txtResponse->toPlainText() == kModelShown; }))
        << statusText().toStdString();
}

TEST_F(StartupTest, CommandsSentFromTheCommandBoxGoIntoItsHistoryOnce) {
    setPortMaker([](PortKind) { return std::make_shared<ScriptedPort>(); });
    writeStartupIni("[Communication]\r\nCOM1=115200, DTR, ON\r\n");
    start();
    frmMain& window = console();

    // A typed command goes in without its comment; picked from the history and sent again, or
    // typed again as it stands there, it is not added a second time.
    CmdFromHistory = true; // the command box had the focus
    sendCommand(QStringLiteral("1D 49 40 27 ' identity"), QStringLiteral("17"));
    window.cboCommand->setCurrentIndex(0);
    CmdFromHistory = true;
    sendCommand(window.cboCommand->currentText(), QStringLiteral("17"));
    CmdFromHistory = true;
    sendCommand(QStringLiteral("1D 49 40 27"), QStringLiteral("17"));
    ASSERT_EQ(window.cboCommand->count(), 1);
    // What is kept is the command without its quoted comment.
    EXPECT_EQ(window.cboCommand->itemText(0), QStringLiteral("1D 49 40 27"));
    EXPECT_FALSE(CmdFromHistory);

    // Picking it again brings its count back.
    window.txtInCount->clear();
    // The count of 17 is kept with the history entry, so picking the entry fills in the count
    // again.
    window.cboCommand_Click(0);
    EXPECT_EQ(window.txtInCount->text(), QStringLiteral("17"));
}

TEST_F(StartupTest, ACommandDoubleClickedInTheCommandListGoesToThePrinter) {
    sim::SimPrinter printer;
    printer.addRule(kIdentity, kModel);
    const uint16_t port = printer.listenTcpOnFourDigitPort();
    ASSERT_NE(port, 0);
    writeStartupIni("[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", ON\r\n");
    start();
    frmMain& window = console();
    EXPECT_TRUE(waitUntil([&] { return printer.connections() == 1; }));
    // The list and its title come from commands.ini and from the SUPrinters.ini line for TP-80.
    ASSERT_EQ(window.lstCmds->count(), 2);
    EXPECT_EQ(window.fraCommands->title(), QStringLiteral("TP-80 Commands"));

    window.lstCmds->setCurrentRow(0);
    window.lstCmds_Click();
    EXPECT_EQ(window.txtInCount->text(), QStringLiteral("17"));
    window.lstCmds_DblClick();
    EXPECT_TRUE(waitUntil([&] { return window.txtResponse->toPlainText() == kModelShown; }))
        << window.txtResponse->toPlainText().toStdString() << " / " << statusText().toStdString();
    EXPECT_EQ(printer.received(), kIdentity);
    EXPECT_EQ(statusText(), QString());
}

TEST_F(StartupTest, TheSecondaryPortIsTheFirstServerLineAndTheSelectionStays) {
    setPortMaker([](PortKind) { return std::make_shared<ScriptedPort>(); });
    writeStartupIni("[Communication]\r\nCOM1=115200, DTR, ON\r\nCOM2=9600, XON, OFF\r\n"
                    "SECONDARY=SERVER, 127.0.0.1, 9000, OFF\r\n");
    start();
    frmMain& window = console();
    ASSERT_EQ(portLines().size(), 3);
    EXPECT_EQ(window.selectedPort(), 1);

    int16_t secondary = 0;
    // With true, the number becomes the 1-based position of the first SERVER line: COM1, COM2,
    // SECONDARY gives 3. The selection is left as it is.
    startup->GetSetIndex(true, secondary);
    EXPECT_EQ(secondary, 3);
    EXPECT_EQ(window.selectedPort(), 1);

    secondary = 0;
    startup->GetSetIndex(false, secondary);
    // With false, the number here stays 0 and nothing is shown.
    EXPECT_EQ(secondary, 0);
    EXPECT_EQ(statusText(), QString());

    // Without a server line the number stays as it was and the console says so.
    PortCfg.assign({"COM1, 115200, DTR, ON"});
    NumPorts = 1;
    startup->UpdatePortDisp();
    secondary = 5;
    startup->GetSetIndex(true, secondary);
    EXPECT_EQ(secondary, 5);
    EXPECT_EQ(statusText(), QStringLiteral("No defined TCP Port"));
    EXPECT_EQ(window.selectedPort(), 1);
}

TEST_F(StartupTest, TheKwPagesComeUpAtStartUpWithoutTheConsoleBeingActivated) {
    // On a display without a window manager no window is ever activated.
    WithoutActivation noWindowManager;
    struct Case {
        const char* type;
        bool kw;
    };
    // The two cases differ in case: upper-case KWLOAD picks the KW page, lower-case kwasload picks
    // the Asian font page.
    for (const Case& c : {Case{"KWLOAD", true}, Case{"kwasload", false}}) {
        resetEngineAndPorts();
        writeStartupIni("[Communication]\r\nCOM1=115200, DTR, OFF\r\n");
        writePrinters(std::string("[KWTYPE]\r\nKW=") + c.type + "\r\n");
        QWidget* page = nullptr;
        start();
        // The wait polls for whichever page the console outputs point to, until that page is
        // visible.
        EXPECT_TRUE(waitUntil([&] {
            frmMain* window = startup->mainForm();
            if (window && consoleOutputs().KwForm)
                page = &window->KwPage();
            else if (window && consoleOutputs().KwAsForm)
                page = &window->KwAsPage();
            return page && page->isVisible();
        })) << c.type;
        EXPECT_EQ(KwMode, c.kw) << c.type;
        EXPECT_EQ(KwAsMode, !c.kw) << c.type;
        stop();
    }
}

TEST_F(StartupTest, TheKwPageComesUpWithTheConsoleTakesItsLinesAndReadsTheFirmwareVersion) {
    sim::SimPrinter printer;
    // The reply is 6 bytes: a 0x02 byte, then ABC12.
    printer.addRule(std::string("\x1d\x49\x41", 3), std::string("\x02" "ABC12", 6));
    const uint16_t port = printer.listenTcpOnFourDigitPort();
    ASSERT_NE(port, 0);
    writeStartupIni("[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", ON\r\n");
    writePrinters("[KWTYPE]\r\nKW=kwload\r\n[KWPRINTER]\r\nNUMDISP=1\r\n"
                  "D01=Ver, 1D 49 41, ASC, 6, 2, 3\r\n");
    start();
    frmMain& window = console();
    // Activation brings up the KW page; a second activation keeps the same page rather than making
    // a new one.
    activate(window);
    EXPECT_TRUE(KwMode);
    EXPECT_FALSE(KwAsMode);
    frmKW& page = window.KwPage();
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(consoleOutputs().KwForm, &page);
    activate(window);
    EXPECT_EQ(&window.KwPage(), &page);

    // The page lists the commands of the printer entry the console performed.
    EXPECT_EQ(listText(*page.lstKWConfiguration), QStringLiteral("Model|Version"));
    // Every status line of the program now lands on the page.
    DisplayLine("Hello KW");
    // This line comes from loading the page, and stays above the lines added later.
    const QString loadLines = QStringLiteral("No Logo File Defined");
    EXPECT_EQ(listText(*page.lstKWStatus), loadLines + QStringLiteral("|Hello KW"));
    EXPECT_EQ(statusText(), QString());

    // The read-out goes through the console's port and its response box.
    EXPECT_TRUE(waitUntil([&] { return printer.connections() == 1; }));
    page.cmdKWFirmwareVersion->click();
    // The page shows "ABC", the 3 bytes from the second byte on of the 6-byte reply, matching the
    // 6, 2, 3 at the end of the D01 line.
    EXPECT_EQ(listText(*page.lstKWStatus), loadLines + QStringLiteral("|Hello KW|Ver  ABC"));
    EXPECT_EQ(window.txtResponse->toPlainText(), QStringLiteral(" (02) ABC12"));
    EXPECT_EQ(printer.received(), std::string("\x1d\x49\x41", 3));

    page.cmdKWExit->click();
    EXPECT_EQ(exitCodes, std::vector<int>{0});
}

TEST_F(StartupTest, AKwVersionReadOutOfASilentPrinterEndsAtTheTimeOutWhileTheConsoleWorks) {
    // Port 1 (selected) is a printer that never answers; port 2 answers.
    testsupport::PtyPair silentPty;
    testsupport::PtyPair answeringPty;
    sim::SimPrinter silent;
    silent.setSilent(true);
    silent.servePty(silentPty.masterFd());
    sim::SimPrinter answering;
    answering.addRule(kIdentity, kModel);
    answering.servePty(answeringPty.masterFd());
    home.write("devices.ini", "[Devices]\r\nCOM1=" + silentPty.slavePath() +
                                  "\r\nCOM2=" + answeringPty.slavePath() + "\r\n");
    writeStartupIni("[Communication]\r\nCOM1=115200, DTR, ON\r\nCOM2=115200, DTR, ON\r\n");
    writePrinters("[KWTYPE]\r\nKW=KWLOAD\r\n[KWPRINTER]\r\nNUMDISP=1\r\n"
                  "D01=Ver, 1D 49 41, ASC, 6, 2, 3\r\n");
    start();
    frmMain& window = console();
    activate(window);
    frmKW& page = window.KwPage();
    ASSERT_EQ(window.selectedPort(), 1);
    page.cmdClearStatus_Click();

    // While the read-out waits, the user sends a command to the other printer from the console.
    bool answeredMeanwhile = false;
    // The timers are queued before the blocking click and still fire during it, so the console's
    // event loop runs while the read-out waits.
    QTimer::singleShot(300, &window, [&] {
        window.lstPorts->setCurrentRow(1);
        sendCommand(QStringLiteral("1D 49 40 27"), QStringLiteral("17"));
    });
    QTimer::singleShot(3000, &window, [&] {
        answeredMeanwhile = window.txtResponse->toPlainText() == kModelShown;
    });
    const auto started = std::chrono::steady_clock::now();
    page.cmdKWFirmwareVersion->click();
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started).count();

    // The limit of 5000 ms, give or take the clocks' rounding and a busy machine.
    EXPECT_GE(tookMs, 4900);
    EXPECT_LT(tookMs, 8000);
    // The status list was cleared before the read-out, so "Time out" is its only line.
    EXPECT_EQ(listText(*page.lstKWStatus), QStringLiteral("Time out"));
    EXPECT_EQ(silent.received(), std::string("\x1d\x49\x41", 3));
    // The other printer was answered while the read-out was still waiting.
    EXPECT_TRUE(answeredMeanwhile);
    EXPECT_EQ(answering.received(), kIdentity);
}

TEST_F(StartupTest, TheAsianFontPageRunsItsKanjiScriptOnThePrinterAndShowsItsLines) {
    sim::SimPrinter printer;
    const uint16_t port = printer.listenTcpOnFourDigitPort();
    ASSERT_NE(port, 0);
    writeStartupIni("[Communication]\r\nTCP=127.0.0.1, " + std::to_string(port) + ", ON\r\n");
    writePrinters("[KWTYPE]\r\nKW=KWASLOAD\r\n[KWASPRINTER]\r\nNUMDISP=1\r\n"
                  "LOGO=NONE\r\nDLOADKANJI=fonts\\kanji.txt\r\n");
    home.write("fonts/kanji.txt", "[HEX\n1C 43 01\n[MES] Kanji font sent\n");
    // The interpreter is installed so that the button's script actually runs against the printer.
    InstallScriptInterpreter();
    start();
    frmMain& window = console();
    activate(window);
    EXPECT_TRUE(KwAsMode);
    frmKWAsianFont& page = window.KwAsPage();
    EXPECT_TRUE(page.isVisible());
    EXPECT_TRUE(waitUntil([&] { return printer.connections() == 1; }));

    page.cmdDLoadKanji->click();
    EXPECT_TRUE(waitUntil([&] { return printer.received() == std::string("\x1c\x43\x01"); }));
    EXPECT_TRUE(waitUntil([&] {
        return listText(*page.lstASStatus).endsWith(QStringLiteral("Kanji font sent"));
    })) << listText(*page.lstASStatus).toStdString();
    EXPECT_EQ(statusText(), QString());

    // A button whose script is not named sends nothing.
    page.cmdDLoadKorean->click();
    EXPECT_TRUE(listText(*page.lstASStatus)
                    .endsWith(QStringLiteral("Missing script file for Asian Font Command Button.")));
    // The 100 ms wait gives any stray send time to arrive before the bytes are compared.
    dispatcher.waitFor(100, nullptr);
    EXPECT_EQ(printer.received(), std::string("\x1c\x43\x01"));

    // Without a KW type the console keeps its lines.
    writePrinters("[KWTYPE]\r\nKW=NONE\r\n");
    activate(window);
    EXPECT_FALSE(KwAsMode);
    DisplayLine("Back on the console");
    EXPECT_EQ(statusText(), QStringLiteral("Back on the console"));
}

} // namespace
