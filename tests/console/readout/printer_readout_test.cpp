/*
 * Tests the configuration read-out button on fake engine time. The printer first answers the
 * identity and version queries; a fetch script then captures the raw image into nvTemp.dat, and
 * the read-out's call back turns that image into window items through the definition file.
 * Fixtures set shared globals before each press: ConfigDefFile, ConfigPrinterName, ConfigPortLine,
 * ComSettings, PortCollection and NumPorts. fetchEnds then polls the per-port work flags until the
 * fetch and its call back are over. The XON fixtures check that the line is switched to DTR for
 * the fetch and switched back afterwards. The last fixture runs the same road on real time over a
 * pty with a simulated printer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console_send.h"
#include "platform/dispatcher.h"
#include "platform/paths.h"
#include "ports/serial_port.h"
#include "ports/serial_settings.h"
#include "script/file_procedures.h"
#include "script/file_table.h"
#include "script/script_interpreter.h"
#include "tests/console/readout/readout_fixture.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/pty_pair.h"

namespace {

// The read-out writes these two queries before a fetch whenever the model and firmware still need
// checking. The fake port matches them byte for byte to pick its reply.
const std::string kIdentityQuery("\x1d\x49\x40\x27");
const std::string kVersionQuery("\x1d\x49\x40\xa3");
// What the fetch script asks the printer for.
const std::string kFetchRequest("\x1b\x4e\x56");
// It captures the raw reply of 522 bytes into nvTemp.dat beside itself.
const char* const kFetchScript = "[UTI\r\nSETU RHEX\r\nSETU FILO nvTemp.dat\r\n"
                                 "[WAI\r\nRCVT (522) 1B 4E 56\r\n"
                                 "[UTI\r\nSETU FILC\r\n";

// 17 bytes: a control byte, the identity text and a closing zero.
std::string identityReply(const std::string& model) {
    // For "M410" this gives "XR M410 Receipt", exactly 15 characters, so resize leaves it as it
    // is. A longer model would be cut and a shorter one padded, which keeps the reply at 1 + 15 +
    // 1 = 17 bytes.
    std::string text = "XR " + model + " Receipt";
    text.resize(15, ' ');
    // The zero is added through std::string(1, '\0') because a "\0" inside a literal would end the
    // C string before it reached the reply.
    return "\x02" + text + std::string(1, '\0');
}

// 6 bytes: a control byte, the four version characters and a closing zero.
std::string versionReply(const std::string& version) {
    // Every version used here has four characters, "10.0" included, so the reply is always 1 + 4 +
    // 1 = 6 bytes.
    return "\x02" + version + std::string(1, '\0');
}

// Two blocks as the printer sends them (522 bytes): "M410" opens the first, 10 27 the second.
std::string receivedImage() {
    // The layout is 3 header bytes, 256, 5 gap bytes, 256 and 2 tail bytes, which is 522.
    // Normalising keeps bytes 3..258 and 264..519, the 512 bytes that tmpNVRAM.dat is expected to
    // hold.
    std::string first(256, '\0');
    std::string second(256, '\0');
    first.replace(0, 4, "M410");
    // Read as a two-byte number with the low byte first, 10 27 gives 0x10 + 0x27 * 256 = 16 + 9984
    // = 10000, the value shown in the second output line.
    second.replace(0, 2, "\x10\x27");
    return "\xA1\xA2\xA3" + first + "\xF1\xF2\xF3\xF4\xF5" + second + "\xEE\xEE";
}

// Offset 256 is the start of the second block once the image is normalised to 512 bytes.
const std::vector<std::string> kDefinitionLines = {"TEXT,Model,0,=4",
                                                   "NUMB,Second block,256,=2"};
const std::vector<std::string> kOutputLines = {"  Model                      M410",
                                               "  Second block               10000"};
// This is the only item the window shows while a fetch is still running.
const char* const kFetchDelay = "Delay of 5-10 seconds to input printer configuration";

// A serial port object with a settings record, so that its flow control can be switched.
class SerialFakePort : public testsupport::FakePort {
public:
    // With no settings record the flow switch has nothing to change.
    // FlowSwitchFailuresStopTheReadOut uses that to make the switch fail.
    clsDCB* DCB() override { return hasSettingsRecord ? &settings : nullptr; }
    // configured counts the switches: one for DTR before the fetch and one for XON after it, so a
    // full fetch on an XON line leaves it at 2.
    bool ConfigureComm() override {
        ++configured;
        return true;
    }
    bool hasSettingsRecord = true;
    clsDCB settings;
    int configured = 0;
};

// The printer road: a printer on port 1 that answers the identity, version and fetch requests,
// and the M410 definition file in the program folder naming the fetch script.
class PrinterReadOut : public ReadOutTest {
protected:
    // The read-out is opened with an empty definition file. It must find M41NVR.ini from the
    // printer name, so the script and the definition file have to be written before the first
    // press.
    PrinterReadOut() {
        port = addPort(1);
        answer(*port);
        home.write("fetch.txt", kFetchScript);
        writeDefinitionFile("M41NVR.ini", "", "fetch.txt", "2", kDefinitionLines);
        InstallScriptInterpreter();
        openReadOut("", "");
    }

    // The defaults pass the checks: the model matches the chosen one, and 4.40 is the lowest
    // version the refusal message accepts.
    static void answer(testsupport::FakePort& printer, const std::string& model = "M410",
                       const std::string& version = "4.40") {
        printer.replyTo(kIdentityQuery, {identityReply(model)});
        printer.replyTo(kVersionQuery, {versionReply(version)});
        printer.replyTo(kFetchRequest, {receivedImage()});
    }

    // Engine passes until the read-out has been called back and the port is idle.
    bool fetchEnds() {
        // Both flags have to clear: ScriptActive covers the fetch script and ConfigReadPending the
        // call back that interprets the image. It returns false when they never clear, and
        // ASSERT_TRUE turns that into a failure.
        return passUntil([] { return !work(1).ScriptActive && !work(1).ConfigReadPending; });
    }

    std::shared_ptr<testsupport::FakePort> port;
};

TEST_F(PrinterReadOut, ChecksThePrinterFetchesTheImageAndInterpretsItWhenCalledBack) {
    // The first press writes only the two queries. The fetch request goes out later, from the
    // script during engine passes.
    readOut.btnConfiguration_Click();
    EXPECT_EQ(port->writes, (std::vector<std::string>{kIdentityQuery, kVersionQuery}));
    EXPECT_EQ(ConfigDefFile, platform::Paths::programFolder() + "\\M41NVR.ini");
    EXPECT_EQ(record(1).ScriptFile, platform::Paths::programFolder() + "\\fetch.txt");
    EXPECT_EQ(window.items, std::vector<std::string>{kFetchDelay});
    EXPECT_TRUE(work(1).ConfigReadPending);

    // While the fetch runs the port is busy.
    readOut.btnConfiguration_Click();
    // A press while the fetch is pending replaces the list with the busy message and does not
    // start a second fetch.
    EXPECT_EQ(window.items, std::vector<std::string>{"Port  1 is active"});

    ASSERT_TRUE(fetchEnds());
    EXPECT_EQ(port->writes.back(), kFetchRequest);
    EXPECT_EQ(window.items, kOutputLines);
    // nvTemp.dat keeps the raw 522 bytes, and tmpNVRAM.dat gets the normalised 512.
    EXPECT_EQ(testsupport::TempFolder::read(home.file("nvTemp.dat")), receivedImage());
    EXPECT_EQ(testsupport::TempFolder::read(home.file("tmpNVRAM.dat")).size(), 512u);
    EXPECT_FALSE(work(1).PortStopFlag);

    // A second press in the same opening goes straight to the fetch.
    port->writes.clear();
    // The model and firmware were accepted earlier in this opening, so the checks are skipped.
    readOut.btnConfiguration_Click();
    ASSERT_TRUE(fetchEnds());
    EXPECT_EQ(port->writes, std::vector<std::string>{kFetchRequest});
    EXPECT_EQ(window.items, kOutputLines);
    const std::string saved = "Image saved as " + platform::Paths::programFolder() + "\\nvTemp.dat";
    // Each of the two fetches adds its own save message.
    EXPECT_EQ(shown(), saved + saved);
}

TEST_F(PrinterReadOut, ThePrinterMustBeTheChosenModelWithRecentFirmware) {
    const std::vector<std::string> mismatch = {"Printer selection / connection mismatch.",
                                               "Selected printer type must match attached printer"};
    // The first message has 55 characters: its full stop takes an item of its own.
    const std::vector<std::string> oldFirmware = {
        "Function not supported on this version of the firmware", ".",
        "Requires version4.40 or greater"};
    struct Case {
        std::string chosen;
        std::string attached;
        std::string version;
        std::vector<std::string> items;
        std::string definitionFile; // "" when none was chosen
    };
    // "10.0" is refused because the versions are compared as text, and '1' sorts before '4'. The
    // M450 row is not refused at 3.38, so the minimum version depends on the model. Its definition
    // file path is still set, but no M45NVR.ini was written, which gives the NVR file error.
    const Case cases[] = {
        {"M410", "M420", "4.40", mismatch, ""},
        {"", "M410", "4.40", {"Unknown Printer Model"}, ""},
        {"m410", "M410", "4.40", {"Unknown Printer Model"}, ""}, // the table compares exactly
        {"M410", "M410", "4.39", oldFirmware, ""},
        {"M410", "M410", "10.0", oldFirmware, ""}, // compared as text
        {"M410", "M410", "4.41", {kFetchDelay}, "M41NVR.ini"},
        {"M450", "M450", "3.38", {"Error in NVR configuration file"}, "M45NVR.ini"},
    };
    for (const Case& c : cases) {
        port->replyTo(kIdentityQuery, {identityReply(c.attached)});
        port->replyTo(kVersionQuery, {versionReply(c.version)});
        // ConfigDefFile is cleared so that each case shows only the definition file its own checks
        // chose.
        ConfigDefFile.clear();
        ConfigPrinterName = c.chosen;
        readOut.btnConfiguration_Click();
        ASSERT_TRUE(fetchEnds());
        // Only the accepted M410 case runs the fetch through, so its list holds the interpreted
        // lines and not the delay message alone.
        if (c.definitionFile == "M41NVR.ini")
            EXPECT_EQ(window.items, kOutputLines) << c.chosen << " " << c.version;
        else
            EXPECT_EQ(window.items, c.items) << c.chosen << " " << c.version;
        const std::string folder = platform::Paths::programFolder();
        const std::string expectedFile =
            c.definitionFile.empty() ? "" : folder + "\\" + c.definitionFile;
        EXPECT_EQ(ConfigDefFile, expectedFile) << c.chosen << " " << c.version;
    }
}

TEST_F(PrinterReadOut, ARefusedFirmwareIsCheckedAgainOnTheNextPress) {
    // A refused version is not remembered as checked. The second press asks both queries again and
    // starts no script.
    port->replyTo(kVersionQuery, {versionReply("4.39")});
    readOut.btnConfiguration_Click();
    port->writes.clear();
    readOut.btnConfiguration_Click();
    EXPECT_EQ(port->writes, (std::vector<std::string>{kIdentityQuery, kVersionQuery}));
    EXPECT_EQ(window.items.back(), "Requires version4.40 or greater");
    EXPECT_FALSE(work(1).ScriptActive);
}

TEST_F(PrinterReadOut, AFailedIdentityQueryAbortsTheReadOut) {
    // The failure text of the write goes to the console list, while the read-out window shows only
    // the abort message.
    port->writeSucceeds = false;
    port->failureText = "Write failed";
    readOut.btnConfiguration_Click();
    EXPECT_EQ(window.items, std::vector<std::string>{"Error. Abort printing configuration"});
    EXPECT_EQ(console.list.items, std::vector<std::string>{"Write failed"});
}

TEST_F(PrinterReadOut, ADefinitionFileSentFromTheConsoleFetchesWithoutTheChecks) {
    // A definition file of type NVRAM handed over from the console skips the identity and version
    // queries, so the fetch request is the only write.
    const std::string nvram =
        writeDefinitionFile("custom.ini", "NVRAM", "fetch.txt", "2", kDefinitionLines);
    openReadOut(nvram, "");
    readOut.btnConfiguration_Click();
    ASSERT_TRUE(fetchEnds());
    EXPECT_EQ(port->writes, std::vector<std::string>{kFetchRequest});
    EXPECT_EQ(window.items, kOutputLines);
}

TEST_F(PrinterReadOut, AFetchThatCannotStartSaysWhy) {
    struct Case {
        std::string qzFile;
        bool interpreter;
        std::vector<std::string> items;
    };
    // Cases, in order: an empty QZFILE fails before the delay message appears; a missing script
    // fails after it; no RunScript procedure means the fetch cannot start. In each case the
    // pending flag is cleared and nothing reaches the port.
    const Case cases[] = {
        {"", true, {"Error in NVR configuration file"}},
        {"missing.txt", true, {kFetchDelay, "Invalid file specification in the ini file"}},
        {"fetch.txt", false, {kFetchDelay, "Error getting printer configuration"}},
    };
    for (const Case& c : cases) {
        openReadOut(writeDefinitionFile("custom.ini", "NVRAM", c.qzFile, "2", kDefinitionLines),
                    "");
        if (!c.interpreter)
            engineProcedures().RunScript = nullptr;
        readOut.btnConfiguration_Click();
        EXPECT_EQ(window.items, c.items) << c.qzFile;
        EXPECT_FALSE(work(1).ConfigReadPending);
    }
    EXPECT_TRUE(port->writes.empty());
}

TEST_F(PrinterReadOut, AFetchThatStopsInItsFirstStepLeavesAStaleImageAlone) {
    // nvTemp.dat of an earlier run lies in the program folder; this fetch script fails at once.
    home.write("nvTemp.dat", receivedImage());
    home.write("fetch.txt", "[UTI\r\nTIME TOUT soon\r\n");
    window.print = true;
    readOut.btnConfiguration_Click();
    EXPECT_EQ(window.items, (std::vector<std::string>{kFetchDelay, "Error getting printer configuration"}));
    EXPECT_FALSE(work(1).ConfigReadPending);
    // Further passes must not bring a late read-out of the stale file.
    passes(5);
    EXPECT_EQ(window.items.back(), "Error getting printer configuration");
    EXPECT_EQ(port->writes, (std::vector<std::string>{kIdentityQuery, kVersionQuery}));
}

TEST_F(PrinterReadOut, ACancelledOrTimedOutFetchIsNotInterpreted) {
    // A stale image lies there: whatever the fetch left must not be read out as this printer's.
    home.write("nvTemp.dat", receivedImage());
    window.print = true;
    struct Case {
        const char* what;
        std::vector<std::string> reply; // the printer's answer to the fetch request
        std::function<void()> interrupt;
        std::string line;
    };
    // In the first case the printer stays silent and the ports are cancelled. In the second the
    // printer sends 100 of 522 bytes, and the fake clock moves past the TIME TOUT that is put
    // ahead of the fetch script.
    const Case cases[] = {
        {"silent printer, cancelled", {}, [] { CancelAllPorts(); },
         "Configuration fetch cancelled: nothing read out"},
        {"reply cut short, timed out", {receivedImage().substr(0, 100)},
         [this] { time.clock.advance(1000); }, "Configuration fetch timed out: nothing read out"},
    };
    home.write("fetch.txt", std::string("[UTI\r\nTIME TOUT 5\r\n") + kFetchScript);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port->replyTo(kFetchRequest, c.reply);
        ConfigDefFile.clear();
        port->writes.clear();
        readOut.btnConfiguration_Click();
        passes(10);
        c.interrupt();
        ASSERT_TRUE(fetchEnds());
        EXPECT_EQ(window.items, (std::vector<std::string>{kFetchDelay, c.line}));
        // Print is ticked, so the fetch request being the last write shows that no line was
        // printed.
        EXPECT_EQ(port->writes.back(), kFetchRequest) << "nothing printed after the fetch";

        // The next fetch that goes well is read out.
        port->replyTo(kFetchRequest, {receivedImage()});
        readOut.btnConfiguration_Click();
        ASSERT_TRUE(fetchEnds());
        EXPECT_EQ(window.items, kOutputLines);
    }
}

// A serial printer on an XON line.
class XonPrinterReadOut : public PrinterReadOut {
protected:
    // Port 1 is replaced by a serial fake on an XON line. ComSettings[0] holds port 1's settings.
    // openReadOut runs again so that ConfigPortLine picks up the new line.
    XonPrinterReadOut() {
        PortCollection.clear();
        serial = std::make_shared<SerialFakePort>();
        answer(*serial);
        PortCfg.assign({"COM1, 115200, XON, ON"});
        NumPorts = 1;
        PortCollection.add("COM1", serial, 1);
        ComSettings[0] = {"115200", "XON", "ON"};
        openReadOut("", "");
    }
    ~XonPrinterReadOut() override {
        // ComSettings is global and outlives the fixture, so both entries the tests set are
        // emptied.
        ComSettings[0] = {};
        ComSettings[1] = {};
    }

    std::shared_ptr<SerialFakePort> serial;
};

TEST_F(XonPrinterReadOut, TheFetchRunsOnDtrAndXonComesBackEvenAfterTheWindowClosed) {
    readOut.btnConfiguration_Click();
    EXPECT_EQ(ComSettings[0].Flow, "DTR");
    EXPECT_EQ(serial->configured, 1);

    // The window is closed while the fetch runs; the call back finds a new one.
    FakeReadOutWindow reopened;
    // The read-out looks up its window through shownWindow only when called back, so the results
    // land in the reopened window.
    shownWindow = &reopened;
    ASSERT_TRUE(fetchEnds());
    EXPECT_EQ(ComSettings[0].Flow, "XON");
    EXPECT_EQ(serial->configured, 2);
    EXPECT_EQ(reopened.items, kOutputLines);
}

TEST_F(XonPrinterReadOut, AFetchKeepsItsPortLineWhenTheReadOutIsOpenedOnAnotherPort) {
    auto second = std::make_shared<SerialFakePort>();
    answer(*second);
    PortCfg.assign({"COM1, 115200, XON, ON", "COM2, 9600, XON, ON"});
    NumPorts = 2;
    PortCollection.add("COM2", second, 2);
    ComSettings[1] = {"9600", "XON", "ON"};

    readOut.btnConfiguration_Click();
    EXPECT_EQ(ComSettings[0].Flow, "DTR");
    // Opened again on COM2 before the fetch on COM1 has ended.
    openReadOut("", "");
    // The call back for port 1 must put back COM1's own baud rate and XON setting, not those of
    // COM2, which it must not touch at all.
    ConfigPort = 2;
    ConfigPortLine = PortCfg(2);
    ASSERT_TRUE(fetchEnds());
    EXPECT_EQ(ComSettings[0].Flow, "XON");
    EXPECT_EQ(serial->settings.BaudRate(), 115200);
    EXPECT_TRUE(serial->settings.fInX());
    EXPECT_EQ(ComSettings[1].Flow, "XON");
    EXPECT_EQ(second->configured, 0);
    EXPECT_EQ(window.items, kOutputLines);

    // The read-out on COM2 switches and puts back COM2 alone.
    readOut.btnConfiguration_Click();
    EXPECT_EQ(ComSettings[1].Flow, "DTR");
    ASSERT_TRUE(passUntil([] { return !work(2).ScriptActive && !work(2).ConfigReadPending; }));
    EXPECT_EQ(ComSettings[1].Flow, "XON");
    EXPECT_EQ(second->settings.BaudRate(), 9600);
    EXPECT_EQ(second->configured, 2);
    EXPECT_EQ(serial->configured, 2);
    EXPECT_EQ(window.items, kOutputLines);
}

TEST_F(XonPrinterReadOut, ADtrLineIsLeftAlone) {
    // A line already on DTR is never switched, so ConfigureComm is not called.
    PortCfg(1) = ConfigPortLine = "COM1, 115200, DTR, ON";
    ComSettings[0].Flow = "DTR";
    readOut.btnConfiguration_Click();
    ASSERT_TRUE(fetchEnds());
    EXPECT_EQ(ComSettings[0].Flow, "DTR");
    EXPECT_EQ(serial->configured, 0);
    EXPECT_EQ(window.items, kOutputLines);
}

TEST_F(XonPrinterReadOut, XonComesBackAtOnceWhenTheFetchDoesNotStart) {
    // A missing script stops the fetch from starting. XON is put back at once, which makes two
    // ConfigureComm calls.
    writeDefinitionFile("M41NVR.ini", "", "missing.txt", "2", kDefinitionLines);
    readOut.btnConfiguration_Click();
    EXPECT_EQ(window.items.back(), "Invalid file specification in the ini file");
    EXPECT_EQ(ComSettings[0].Flow, "XON");
    EXPECT_EQ(serial->configured, 2);

    // The next read-out switches to DTR again.
    writeDefinitionFile("M41NVR.ini", "", "fetch.txt", "2", kDefinitionLines);
    readOut.btnConfiguration_Click();
    EXPECT_EQ(ComSettings[0].Flow, "DTR");
    ASSERT_TRUE(fetchEnds());
    EXPECT_EQ(ComSettings[0].Flow, "XON");
}

TEST_F(XonPrinterReadOut, FlowSwitchFailuresStopTheReadOut) {
    serial->hasSettingsRecord = false;
    readOut.btnConfiguration_Click();
    EXPECT_EQ(window.items, std::vector<std::string>{"Unable to set flow control to DTR"});
    EXPECT_FALSE(work(1).ScriptActive);

    serial->hasSettingsRecord = true;
    ComSettings[0].Flow = "XON";
    readOut.btnConfiguration_Click();
    // The record is there for the switch to DTR and taken away before the call back, so only the
    // switch back to XON fails.
    serial->hasSettingsRecord = false;
    ASSERT_TRUE(fetchEnds());
    EXPECT_EQ(window.items,
              (std::vector<std::string>{kFetchDelay, "Unable to set flow control to XON"}));
}

// The whole road on real time: a simulated printer behind a pty standing for COM1, the serial
// port, the engine and the script interpreter running the fetch script.
class ReadOutOverPty : public ::testing::Test {
protected:
    // Generous: it only catches a hang, never measures speed.
    static constexpr int kWaitMs = 10000;

    // devices.ini maps COM1 to the pty's slave end, and the simulated printer serves the master
    // end. The test's OpenComm reads that mapping.
    ReadOutOverPty() {
        resetEngineAndPorts();
        resetReadOutState();
        InstallScriptInterpreter();
        InstallConfigReadOut(readOut);
        home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
        printer.servePty(pty.masterFd());
    }
    ~ReadOutOverPty() override {
        // COM1 is closed before the reset so that the pty is released while the printer still
        // serves it.
        if (PortCollection.contains("COM1"))
            PortCollection.item(1)->CloseComm();
        resetEngineAndPorts();
        resetReadOutState();
        printer.stop();
    }

    testsupport::TempFolder home;
    // Members are built in declaration order, so home must come before homeVariable, which reads
    // home.path(). window must likewise come before readOut, whose lambda returns it.
    testsupport::ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    testsupport::CapturedConsole console;
    FakeReadOutWindow window;
    ConfigReadOut readOut{[this]() -> ConfigReadOutWindow& { return window; }};
};

TEST_F(ReadOutOverPty, ReadsAndPrintsTheConfigurationOfASerialPrinter) {
    printer.addRule(kIdentityQuery, identityReply("M410"));
    printer.addRule(kVersionQuery, versionReply("4.41"));
    // The three numbers add up to 522, the length of the image.
    printer.addRule(kFetchRequest, receivedImage(), {100, 300, 122});
    auto serial = std::make_shared<clsRS232>();
    ASSERT_TRUE(serial->OpenComm("COM1"));
    // The line is already on DTR, so no flow switch happens on the real port.
    PortCfg.assign({"COM1, 115200, DTR, ON"});
    NumPorts = 1;
    PortCollection.add("COM1", serial, 1);
    home.write("fetch.txt", kFetchScript);
    home.write("M41NVR.ini", "[QZTYPE]\r\nQZFILE=fetch.txt\r\n[NVRAM]\r\nNumLines=2\r\n"
                             "NV1=" + kDefinitionLines[0] + "\r\nNV2=" + kDefinitionLines[1] +
                             "\r\n");
    ConfigPort = 1;
    ConfigPrinterName = "M410";
    ConfigPortLine = PortCfg(1);
    window.print = true;

    readOut.btnConfiguration_Click();
    EXPECT_EQ(window.items, std::vector<std::string>{kFetchDelay});
    // The engine is passed by hand until the flags clear, or until kWaitMs has run out.
    ASSERT_TRUE(platform::dispatcher().waitFor(kWaitMs, [] {
        RunEnginePass();
        return !portWork(1).ScriptActive && !portWork(1).ConfigReadPending;
    }));

    EXPECT_EQ(window.items, kOutputLines);
    // Print is ticked, so after the queries and the fetch request the printer should receive each
    // output line followed by "\n".
    const std::string expected = kIdentityQuery + kVersionQuery + kFetchRequest +
                                 kOutputLines[0] + "\n" + kOutputLines[1] + "\n";
    EXPECT_TRUE(printer.waitForReceived(expected.size(), kWaitMs));
    EXPECT_EQ(printer.received(), expected);
}

} // namespace
