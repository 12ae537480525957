/*
 * Drives the console's send entry points against fake ports and checks two things: what they queue
 * in each port's work entry and, after engine passes on fake time, what the fake port was asked to
 * write and read. Send takes SendInputs built by the command and file helpers. A command is hex
 * text with an optional reply count, while a file is dispatched by its extension to engine
 * procedures that a test installs. Refusals are checked through the console line they show and the
 * flags they leave unset. CancelAllPorts, ResetSelectedPrinter, SendDirectInput and
 * PollSelectedDevice are checked the same way, through queued state and the port's recorded calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_procedures.h"
#include "console/console_send.h"
#include "script/file_procedures.h"
#include "script/file_table.h"
#include "tests/script/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// The four bytes that the command text "1D 49 40 27" turns into; used both as what must be queued
// and as the request the fake port answers.
const std::string kIdentity("\x1d\x49\x40\x27", 4);

// The console's send path against fake ports on fake time; the engine's passes show what the
// queued work does.
class ConsoleSendTest : public EngineTest {
protected:
    // CmdFromHistory is a global, so every test starts with it false rather than with whatever an
    // earlier test left.
    ConsoleSendTest() { CmdFromHistory = false; }
    // Clears the console procedures, such as the PrintConfig hook one test installs, so no hook
    // outlives its test and fires in the next.
    ~ConsoleSendTest() override { consoleProcedures() = {}; }

    // Inputs for the command frame: hex text plus the reply count as typed; port 0 stands for no
    // port selected, as the refusal cases show.
    static SendInputs command(const std::string& text, const std::string& count, int port = 1) {
        SendInputs in;
        in.port = port;
        in.commandFrameActive = true;
        in.command = text;
        in.countText = count;
        return in;
    }

    // Inputs for the script frame, where only the file name matters; Send picks what to do from
    // its extension.
    static SendInputs file(const std::string& name, int port = 1) {
        SendInputs in;
        in.port = port;
        in.scriptFrameShown = true;
        in.fileName = name;
        return in;
    }

    // True when the port has no write or read arm pending and none of the script or download
    // activities is marked, which is what every refused or failed send must leave.
    bool nothingQueued(int port) const {
        const PortWorkEntry& w = work(port);
        return !w.WritePending && !w.ReadArmPending && !w.ScriptActive && !w.FileDlActive &&
               !w.FlashDlActive && !w.BootDlActive && !w.ImageDlActive;
    }

    // Holds the ini, data and capture files that the tests write.
    testsupport::TempFolder folder;
};

TEST_F(ConsoleSendTest, ACommandWithACountIsWrittenAndItsReplyReadAndShown) {
    auto port = addPort(1);
    // The reply is 17 bytes including a trailing zero byte, matching the count sent with the
    // command.
    port->replyTo(kIdentity, {std::string("_SIMULATOR TP-80\0", 17)});

    const auto sent = Send(command("1D 49 40 27", "17"));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->command, "1D 49 40 27");
    EXPECT_EQ(sent->count, 17);
    EXPECT_EQ(work(1).SendBuffer, kIdentity);
    EXPECT_TRUE(work(1).WritePending && work(1).ReadArmPending);
    // A count arms a read that stops after that many bytes.
    EXPECT_EQ(work(1).ReadMode, STOP_R_NUM);

    // The zero byte at the end of the reply is expected in the console text as "(00)" followed by
    // a space.
    ASSERT_TRUE(passUntil([&] { return box.text == "_SIMULATOR TP-80 (00) "; })) << box.text;
    EXPECT_EQ(port->writes, std::vector<std::string>{kIdentity});
    // The fake port logs its calls as text; exactly one read arming, with the count from the
    // command, is expected.
    EXPECT_EQ(port->count("ReadComm 2"), 1);
    EXPECT_EQ(port->count("ReadCount 17"), 1);
}

TEST_F(ConsoleSendTest, ACommandWithoutACountArmsNoRead) {
    auto port = addPort(1);
    // An empty count parses as 0, and a zero count queues the write alone.
    const auto sent = Send(command("1D 49 40 27", ""));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->count, 0);
    EXPECT_FALSE(work(1).ReadArmPending);
    // Five passes give the engine room to arm a read if it were going to.
    passes(5);
    EXPECT_EQ(port->writes, std::vector<std::string>{kIdentity});
    EXPECT_EQ(port->count("ReadComm 2"), 0);
}

TEST_F(ConsoleSendTest, ACommentIsNeitherSentNorKeptForTheHistory) {
    addPort(1);
    // Everything from the apostrophe on is dropped along with the spaces before it, both from what
    // is sent and from the command kept in the result.
    const auto sent = Send(command("1D 49 40 27   ' model query  ", "17"));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->command, "1D 49 40 27");
    EXPECT_EQ(work(1).SendBuffer, kIdentity);
}

TEST_F(ConsoleSendTest, RefusalsSayWhyAndQueueNothing) {
    struct Case {
        const char* what;
        SendInputs inputs;
        std::function<void()> prepare;
        std::string line;
    };
    // Each case names its setup, what Send is given and the exact console line expected;
    // 99999999999 cannot be held by the 32-bit count, hence the overflow line.
    const std::vector<Case> cases = {
        {"no port selected", command("1D 49", "", 0), {}, "No Active Ports"},
        {"a script runs", command("1D 49", ""), [] { work(1).ScriptActive = true; }, "Port  1 is active"},
        {"the port is off", command("1D 49", ""), [] { PortCfg(1) = "COM1, 115200, DTR, OFF"; },
         "Port  1 is Off"},
        {"no command", command("", "5"), {}, "Please Select Command to Send"},
        {"bad hex", command("1D 4G", ""), {}, "Invalid hex character"},
        {"no file", file(""), {}, "Please Select File to Send"},
        {"count too large", command("1D 49", "99999999999"), {}, "frmMain, Send Error: 6: Overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from fresh engine and port state with only port 1, so one case's flags
        // cannot refuse the next.
        resetEngineAndPorts();
        console.list.items.clear();
        addPort(1);
        if (c.prepare)
            c.prepare();
        // Read after prepare, so the script case, which sets the flag itself, is checked for the
        // flag being left unchanged rather than for it being false.
        const bool busy = work(1).ScriptActive;
        EXPECT_FALSE(Send(c.inputs));
        EXPECT_EQ(shown(), c.line);
        EXPECT_FALSE(work(1).WritePending);
        EXPECT_FALSE(work(1).ReadArmPending);
        EXPECT_EQ(work(1).ScriptActive, busy);
    }
}

TEST_F(ConsoleSendTest, TheResponseCountIsTheNumberTheTextStartsWith) {
    struct Case {
        const char* text;
        int32_t count;
    };
    // The count is the number at the start of the text: leading spaces are skipped, reading stops
    // at the first non-digit (so "1.5" gives 1), and text with no leading digits, a minus sign
    // included, gives 0; the largest 32-bit value still parses.
    for (const Case& c : {Case{"17", 17}, Case{"  17 bytes", 17}, Case{"", 0}, Case{"abc", 0},
                          Case{"-5", 0}, Case{"1.5", 1}, Case{"2147483647", 2147483647}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ResponseCount(c.text), c.count);
    }
}

TEST_F(ConsoleSendTest, FilesGoByTheirExtension) {
    // Every procedure records its call and prepares "AB" as its first bytes; the flash download
    // also expects a reply of 3 bytes, read with stop code 2.
    std::vector<std::string> calls;
    EngineProcedures& p = engineProcedures();
    // RunScript only records the call; scripts queue no first bytes.
    p.RunScript = [&](int port, bool, const std::string& name) { calls.push_back("script " + std::to_string(port) + " " + name); };
    // Stands in for a download procedure that succeeds: it records the call and leaves "AB" in
    // WaitOutputBytes, which Send moves into the port's send buffer.
    const auto prepare = [&](const std::string& what) {
        calls.push_back(what);
        WaitOutputBytes = "AB";
        return true;
    };
    p.DownloadFile = [&](int, bool, const std::string&, const std::string& name) { return prepare("file " + name); };
    p.FlashDownload = [&](int, bool, const std::string& name) {
        // ExpectedCount and ReadStopMode set by the procedure become the port's ReadWantCount and
        // ReadMode, as the flash checks below expect.
        ExpectedCount = 3;
        ReadStopMode = STOP_R_NUM;
        return prepare("flash " + name);
    };
    p.BootDownload = [&](int, bool, const std::string& name) { return prepare("boot " + name); };
    p.ImagerBankDownload = [&](int, bool, const std::string& name) { return prepare("bank " + name); };

    struct Case {
        std::string name;
        std::string call;       // "" when nothing is started
        std::string sendBuffer; // queued first bytes
        // Pointer to the work-entry flag the extension should set; null for an extension that
        // starts nothing.
        bool PortWorkEntry::*active;
    };
    // Extensions match in any letter case; a .bmp file gets one extra 0x1B byte queued ahead of
    // the prepared bytes, and .dat starts nothing.
    const std::vector<Case> cases = {
        {"run.txt", "script 1 run.txt", "", &PortWorkEntry::ScriptActive},
        {"Run.TxT", "script 1 Run.TxT", "", &PortWorkEntry::ScriptActive},
        {"x.brx", "script 1 x.brx", "", &PortWorkEntry::ScriptActive},
        {"logo.lgo", "file logo.lgo", "AB", &PortWorkEntry::FileDlActive},
        {"pic.BMP", "file pic.BMP", "\x1b" "AB", &PortWorkEntry::FileDlActive},
        {"fw.bin", "flash fw.bin", "AB", &PortWorkEntry::FlashDlActive},
        {"boot.pbt", "boot boot.pbt", "AB", &PortWorkEntry::BootDlActive},
        {"boot.pbf", "boot boot.pbf", "AB", &PortWorkEntry::BootDlActive},
        {"bank.ib1", "bank bank.ib1", "AB", &PortWorkEntry::ImageDlActive},
        {"bank.ib2", "bank bank.ib2", "AB", &PortWorkEntry::ImageDlActive},
        {"data.dat", "", "", nullptr},
    };
    addPort(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears all work and record entries between cases while keeping port 1 registered, so
        // flags from the previous extension don't leak into the next.
        PortWork = {};
        PortRecord = {};
        calls.clear();
        // Stale values that the file branch must clear for every extension, even one that starts
        // nothing.
        portRecord(1).RecvText = "old reply";
        portRecord(1).WriteInCount = 7;
        work(1).PortStopFlag = true;

        // Send gives no result for a file, whether or not something starts.
        EXPECT_FALSE(Send(file(c.name)));
        EXPECT_EQ(calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
        // The resets of the file branch, whatever the extension.
        EXPECT_TRUE(record(1).RecvText.empty());
        EXPECT_EQ(record(1).WriteInCount, 0);
        EXPECT_FALSE(work(1).PortStopFlag);
        EXPECT_EQ(work(1).SendBuffer, c.sendBuffer);
        // A write is pending exactly when the procedure left first bytes; scripts and unknown
        // extensions leave none.
        EXPECT_EQ(work(1).WritePending, !c.sendBuffer.empty());
        if (c.active)
            EXPECT_TRUE(work(1).*c.active);
        else
            EXPECT_TRUE(nothingQueued(1));
        if (c.call.starts_with("flash")) {
            EXPECT_EQ(work(1).ReadWantCount, 3);
            EXPECT_EQ(work(1).ReadMode, STOP_R_NUM);
            EXPECT_TRUE(work(1).ReadArmPending);
        }
    }
}

TEST_F(ConsoleSendTest, ADownloadThatCannotStartOrIsMissingLeavesThePortIdle) {
    // Accepts any arguments and reports failure, so each download procedure refuses to start.
    const auto refuse = [](auto...) { return false; };
    struct Case {
        std::string name;
        bool installed;
        std::string line;
    };
    // Installed procedures that refuse give an error line per kind, and the bank case expects the
    // same line as the boot case; with installed false the procedures stay as the reset leaves
    // them and the not-available lines are expected.
    const std::vector<Case> cases = {
        {"logo.lgo", true, "Logo download Error"},   {"pic.bmp", true, "BMP download Error"},
        {"fw.bin", true, "Flash download Error"},    {"boot.pbt", true, "Boot download Error"},
        {"bank.ib1", true, "Boot download Error"},   {"run.txt", false, kScriptNotAvailable},
        {"logo.lgo", false, kFileDownloadNotAvailable}, {"fw.bin", false, kFlashDownloadNotAvailable},
        {"boot.pbf", false, kBootDownloadNotAvailable}, {"bank.ib2", false, kImageDownloadNotAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.installed ? " refused" : " not installed"));
        resetEngineAndPorts();
        console.list.items.clear();
        if (c.installed) {
            engineProcedures().DownloadFile = refuse;
            engineProcedures().FlashDownload = refuse;
            engineProcedures().BootDownload = refuse;
            engineProcedures().ImagerBankDownload = refuse;
        }
        addPort(1);
        Send(file(c.name));
        EXPECT_EQ(shown(), c.line);
        EXPECT_TRUE(nothingQueued(1));
    }
}

TEST_F(ConsoleSendTest, AnIniFileInTheScriptFrameIsReadByItsType) {
    std::vector<std::string> opened;
    // Records the ini path and the data-file path it is opened with instead of opening a read-out.
    consoleProcedures().PrintConfig = [&](const std::string& def, const std::string& qz) {
        opened.push_back(def + "|" + qz);
    };
    struct Case {
        const char* what;
        std::string content;
        std::string line;   // console line, "" for none
        std::string opened; // what the read-out was opened with, "" for nothing
    };
    const std::string ini = folder.file("cfg.ini");
    // The QZ value of the [QZTYPE] section picks the branch, in any letter case; NVRDIR also needs
    // QZFILE, which is resolved in the ini file's folder, while the plain read-out passes an empty
    // data path.
    const std::vector<Case> cases = {
        {"no type", "[OTHER]\r\nX=1\r\n", "Invalid configuration file", ""},
        {"other type", "[QZTYPE]\r\nQZ=CMD\r\n", "This INI file type not appropriate here", ""},
        {"read-out", "[QZTYPE]\r\nQZ=nvram\r\n", "", ini + "|"},
        {"read-out with a data file", "[QZTYPE]\r\nQZ=NVRDIR\r\nQZFILE=model.def\r\n", "",
         ini + "|" + folder.file("model.def")},
        {"data file missing", "[QZTYPE]\r\nQZ=NVRDIR\r\n", "Error in NVR configuration file", ""},
        {"printer file", "[QZTYPE]\r\nQZ=PTRLOAD\r\n", kPrinterPanelNotAvailable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetEngineAndPorts();
        console.list.items.clear();
        opened.clear();
        // The port is off and busy: an ini file in the script frame is read all the same.
        addPort(1, "COM1, 115200, DTR, OFF");
        // A busy or off port would refuse a command; the ini branch is expected to ignore both.
        work(1).ScriptActive = true;
        folder.write("cfg.ini", c.content);
        Send(file(ini));
        EXPECT_EQ(shown(), c.line);
        EXPECT_EQ(opened, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    }

    // With no port selected too.
    console.list.items.clear();
    opened.clear();
    folder.write("cfg.ini", "[QZTYPE]\r\nQZ=NVRAM\r\n");
    // Port 0 means no port selected; the read-out still opens and no console line is shown.
    Send(file(ini, 0));
    EXPECT_TRUE(console.list.items.empty());
    EXPECT_EQ(opened, std::vector<std::string>{ini + "|"});
}

TEST_F(ConsoleSendTest, CancelStopsEveryPortAndClosesItsCaptureFile) {
    addPort(1);
    addPort(3);
    std::vector<int> captures;
    for (int port : {1, 3}) {
        // Each port gets a real capture file open for writing through the script file table;
        // FileNum holds the number OpenFile just used.
        ASSERT_TRUE(OpenFile(folder.file("cap" + std::to_string(port) + ".txt"), kBinaryWrite));
        captures.push_back(FileNum);
        record(port).CaptureFileNum = FileNum;
        record(port).CaptureOn = true;
        record(port).TimedRecvOn = true;
        record(port).HeaderPending = true;
        record(port).ExpectCount = 500;
        record(port).RecvCount = 20;
        work(port).ScriptActive = true;
        work(port).ReadActive = true;
        work(port).TimedReadOn = true;
        work(port).BlockReadReq = work(port).BlockReadOn = true;
    }

    CancelAllPorts();

    // Every port up to kMaxPorts is checked, including port 2 and the others never added, so the
    // cancel must reach ports without setup too.
    for (int port = 1; port <= kMaxPorts; ++port) {
        SCOPED_TRACE(port);
        EXPECT_TRUE(work(port).PortStopFlag);
        EXPECT_FALSE(work(port).ReadActive || work(port).TimedReadOn || work(port).BlockReadReq ||
                     work(port).BlockReadOn);
        EXPECT_FALSE(record(port).CaptureOn || record(port).TimedRecvOn || record(port).HeaderPending);
        // Expected and received counts go back to 1 rather than 0.
        EXPECT_EQ(record(port).ExpectCount, 1);
        EXPECT_EQ(record(port).RecvCount, 1);
    }
    // The capture files must be closed in the file table, not just marked off in the port records.
    for (int number : captures)
        EXPECT_FALSE(fileTable().isOpenForWriting(number));
}

TEST_F(ConsoleSendTest, ResetPrinterQueuesTheResetAndArmsTheWatchdog) {
    addPort(1);
    addPort(2, "COM2, 115200, DTR, OFF");
    // A set stop flag must be cleared for the reset to go out.
    work(1).PortStopFlag = true;
    ResetSelectedPrinter(1);
    // The reset goes out as these two bytes, queued as an ordinary write.
    EXPECT_EQ(work(1).SendBuffer, std::string("\x1d\xff", 2));
    EXPECT_TRUE(work(1).WritePending);
    EXPECT_FALSE(work(1).PortStopFlag);
    // One watchdog is recorded, for port 1 with the value 800.
    EXPECT_EQ(windows.watchdogs, (std::vector<std::pair<int, int>>{{1, 800}}));

    // An off port refuses with a console line, queues nothing and adds no watchdog.
    ResetSelectedPrinter(2);
    EXPECT_EQ(shown(), "Port  2 is Off");
    EXPECT_FALSE(work(2).WritePending);
    EXPECT_EQ(windows.watchdogs.size(), 1u);
}

} // namespace

TEST_F(ConsoleSendTest, DirectInputIsQueuedWithNoReadAndNoPortReadyCheck) {
    auto port = addPort(1);
    addPort(2, "COM2, 115200, DTR, OFF");
    struct Case {
        int port;
        std::string text;
        std::string line; // "" when the bytes are queued
    };
    // Cases run in order against the same port 1 and only the last one queues, so every earlier
    // case must leave WritePending false; unlike Send, an off port reports "Selected Port is Off".
    const Case cases[] = {
        {0, "1B 40", "No Active Ports"},
        {2, "1B 40", "Selected Port is Off"},
        {1, "", "Please Select Command to Send"},
        {1, "1B 4G", "Invalid hex character"},
        {1, "1B 40 ' initialise", ""},
    };
    work(1).ScriptActive = true; // a busy port takes direct input all the same
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        console.list.items.clear();
        SendDirectInput(c.port, c.text);
        EXPECT_EQ(shown(), c.line);
        EXPECT_EQ(work(1).WritePending, c.line.empty());
    }
    // The comment after the apostrophe is dropped, leaving the two bytes.
    EXPECT_EQ(work(1).SendBuffer, "\x1b\x40");
    EXPECT_FALSE(work(1).ReadArmPending);
    // With the script flag cleared, three passes are expected to write the queued bytes and arm no
    // read.
    work(1).ScriptActive = false;
    passes(3);
    EXPECT_EQ(port->writes, std::vector<std::string>{"\x1b\x40"});
    EXPECT_EQ(port->count("ReadComm 2"), 0);
}

TEST_F(ConsoleSendTest, PollDeviceAsksAnIdlePortThatIsOnForOneByte) {
    auto port = addPort(1);
    addPort(2, "COM2, 115200, DTR, OFF");
    struct Case {
        int port;
        bool busy;
        bool pollSucceeds;
        std::string line;
    };
    // Only an idle port 1 that is on gets polled; a failing poll still makes the same calls and
    // then shows the error line.
    const Case cases[] = {
        {0, false, true, "No Active Ports"},
        {1, true, true, "Port  1 is active"},
        {2, false, true, "Port  2 is Off"},
        {1, false, false, "Error Polling Device for input"},
        {1, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        console.list.items.clear();
        port->calls.clear();
        port->pollSucceeds = c.pollSucceeds;
        // Busy here means a flash download marked on port 1.
        work(1).FlashDlActive = c.busy;
        PollSelectedDevice(c.port);
        EXPECT_EQ(shown(), c.line);
        // The poll asks for one byte with no block count, then polls, in this order.
        const std::vector<std::string> polled = {"ReadCount 1", "BlockCount 0", "PollDev"};
        EXPECT_EQ(port->calls, c.port == 1 && !c.busy ? polled : std::vector<std::string>{});
    }
}
