/*
 * Calls the actions behind the KW and Asian font buttons directly, on the engine fixture's fake
 * ports and fake clock, with the recording console. The firmware version read-out writes each Dnn
 * command straight to the port, waits for the reply, and shows a slice of it. Download, command
 * send and script buttons only fill the console's boxes and trigger a send. Reset queues bytes on
 * the port's work record. Start checks read PortCfg for the selected port and either explain why
 * it is off or send the command line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/asian_font_actions.h"
#include "console/kw_printer_actions.h"
#include "platform/dispatcher.h"
#include "script/engine_pass.h"
#include "tests/console/kw_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Each Dnn line names a command in hex and a display mode; the reply slice it selects is shown
// after the name and two spaces. HEX shows each byte as two hex digits and a space, and a
// lowercase "asc" mode is accepted.
TEST_F(KwTest, TheFirmwareVersionShowsThePartOfEachReplyItsLineNames) {
    auto port = addPort(1, "USB, NATIVE, ON");
    port->replyTo("\x1d\x49\x41", {std::string("\x02") + "ABC12"});
    port->replyTo("\x1d\x49\x42", {"\x10\x20"});
    port->replyTo("\x1d\x49\x43", {"XYZ"});
    writeSuPrinters("[KWPRINTER]\r\nNUMDISP=3\r\n"
                    "D01=Ver, 1D 49 41, ASC, 6, 2, 3\r\n"
                    "D02=Id, 1D 49 42, HEX, 2, 1, 2\r\n"
                    "D03=Name, 1D 49 43, asc, 3, 1, 9\r\n");
    DisplayKwFirmwareVersion(kwConsole, pageLine());
    // A reply that opens with a control byte shows it as a five-character marker first.
    EXPECT_EQ(lines, (Lines{"Ver  ABC", "Id  10 20 ", "Name  XYZ"}));
    // The commands go to the port in key order, D01 to D03, not through the console.
    EXPECT_EQ(port->writes, (Lines{"\x1d\x49\x41", "\x1d\x49\x42", "\x1d\x49\x43"}));
    // The last line was text, so the port's receive display is left in text mode.
    EXPECT_FALSE(work(1).RecvHexMode);
    // The console's command area is moved off the window, and no send is triggered.
    EXPECT_EQ(kwConsole.commandsLeft, KwConsole::kCommandsOffWindow);
    EXPECT_TRUE(kwConsole.sends.empty());
}

TEST_F(KwTest, TheFirmwareVersionStopsAtTheFirstBadLine) {
    struct Case {
        std::string badLine; // D02
        Lines shown;
        size_t writes;
    };
    // D01 is good, and each case breaks D02 with a missing key, too few fields, a negative length,
    // a non-hex digit, or a HEX start of 0. The first four stop before writing D02, so there is
    // one write. The start of 0 fails after D02's command went out, so there are two writes, and
    // it shows as error 5. D03 is never reached.
    const std::vector<Case> cases = {
        {"", {"Id  06 ", "Invalid line in printer configuration file"}, 1},
        {"D02=Name, 1D 49 43, ASC, 3, 1\r\n",
         {"Id  06 ", "Invalid line in printer configuration file"}, 1},
        {"D02=Name, 1D 49 43, ASC, -3, 1, 2\r\n",
         {"Id  06 ", "Invalid line in printer configuration file"}, 1},
        {"D02=Name, 1D 4G, ASC, 3, 1, 2\r\n", {"Id  06 ", "Invalid hex character"}, 1},
        {"D02=Name, 1D 49 43, HEX, 3, 0, 2\r\n",
         {"Id  06 ", "frmKW, cmdKWFirmwareVersion Error: 5 Invalid procedure call or argument"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badLine);
        auto port = addPort(1);
        port->replyTo("\x1d\x49\x42", {"\x06"});
        port->replyTo("\x1d\x49\x43", {"XYZ"});
        writeSuPrinters("[KWPRINTER]\r\nNUMDISP=3\r\nD01=Id, 1D 49 42, HEX, 1, 1, 1\r\n" +
                        c.badLine + "D03=Id, 1D 49 42, HEX, 1, 1, 1\r\n");
        lines.clear();
        DisplayKwFirmwareVersion(kwConsole, pageLine());
        EXPECT_EQ(lines, c.shown);
        EXPECT_EQ(port->writes.size(), c.writes);
        // A read-out that stops leaves the display as its last line set it.
        EXPECT_TRUE(work(1).RecvHexMode);
        // Clearing the port collection lets the next case's addPort start from a fresh port 1.
        PortCollection.clear();
    }
}

TEST_F(KwTest, TheFirmwareVersionOfASilentPrinterEndsAtThePortsTimeOutWhileOtherPortsGoOn) {
    auto silent = addPort(1);
    auto other = addPort(2);
    // Only port 1 gets a 1500 ms receive time-out, so the fake clock shows exactly how long the
    // read-out waited.
    record(1).RecvTimeoutMs = 1500;
    QueueWrite(2, "other port");
    // The posted engine pass runs while the read-out waits, and it sends port 2's queued write
    // during that wait.
    platform::dispatcher().post([] { RunEnginePass(); });
    writeSuPrinters("[KWPRINTER]\r\nNUMDISP=2\r\n"
                    "D01=Ver, 1D 49 41, ASC, 6, 1, 6\r\n"
                    "D02=Id, 1D 49 42, HEX, 2, 1, 2\r\n");
    const int64_t start = time.clock.nowMs();
    DisplayKwFirmwareVersion(kwConsole, pageLine());
    EXPECT_EQ(time.clock.nowMs() - start, 1500);
    // The time-out is reported on the console list, not on the page.
    EXPECT_EQ(console.list.items, Lines{"Time out"});
    // The read-out stops at the line that got no reply.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(silent->writes, Lines{"\x1d\x49\x41"});
    EXPECT_EQ(other->writes, Lines{"other port"});
    // After the time-out, the silent port is no longer held.
    EXPECT_FALSE(PortHeld(1));
}

TEST_F(KwTest, TheFirmwareVersionCountDecidesTheLinesRead) {
    auto port = addPort(1);
    std::string section = "[KWPRINTER]\r\nNUMDISP=11\r\n";
    for (int digit = 0; digit <= 9; ++digit)
        section += "D0" + std::to_string(digit) + "=L" + std::to_string(digit) + ", 0A 0" +
                   std::to_string(digit) + ", HEX, 0, 1, 0\r\n";
    writeSuPrinters(section);
    DisplayKwFirmwareVersion(kwConsole, pageLine());
    // Line i reads the key D0 and the last digit of i: the tenth D00, the eleventh D01 again.
    Lines expected;
    for (int digit : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1})
        expected.push_back(std::string("\x0a") + static_cast<char>(digit));
    EXPECT_EQ(port->writes, expected);
    EXPECT_EQ(lines.size(), 11u);
    // A length of 0 shows the name and two spaces with nothing after them.
    EXPECT_EQ(lines.back(), "L1  ");

    // No lines to read: nothing is sent or shown, and received data shows as text again.
    for (const std::string count : {"0", "none", "-2"}) {
        writeSuPrinters("[KWPRINTER]\r\nNUMDISP=" + count + "\r\nD01=L, 0A, HEX, 0, 1, 0\r\n");
        work(1).RecvHexMode = true;
        port->writes.clear();
        lines.clear();
        DisplayKwFirmwareVersion(kwConsole, pageLine());
        EXPECT_TRUE(port->writes.empty());
        EXPECT_TRUE(lines.empty());
        EXPECT_FALSE(work(1).RecvHexMode);
    }

    // With no NUMDISP key, the fault is shown on the page.
    writeSuPrinters("[KWPRINTER]\r\nD01=L, 0A, HEX, 0, 1, 0\r\n");
    DisplayKwFirmwareVersion(kwConsole, pageLine());
    EXPECT_EQ(lines, Lines{"Invalid line in printer configuration file"});
    // A count without its first field goes to the console line writer.
    writeSuPrinters("[KWPRINTER]\r\nNUMDISP=,\r\n");
    DisplayKwFirmwareVersion(kwConsole, pageLine());
    EXPECT_EQ(console.list.items, Lines{"Invalid Line in configuration file"});
    EXPECT_TRUE(port->writes.empty());
}

TEST_F(KwTest, DownloadFirmwareSendsTheFlashFileElseTheBootFile) {
    struct Case {
        std::string section;
        std::string file; // "" when nothing is sent
    };
    // FLASH is preferred over BOOT. A value that starts with NONE counts as absent, as does an
    // empty value or a missing key.
    const std::vector<Case> cases = {
        {"FLASH=fw\\main.bin\r\nBOOT=boot.pbt\r\n", "fw\\main.bin"},
        {"BOOT=boot.pbt\r\n", "boot.pbt"},
        {"FLASH=NONE_old.bin\r\nBOOT=boot.pbt\r\n", "boot.pbt"},
        {"FLASH=\r\nBOOT=NONE\r\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        writeSuPrinters("[KWPRINTER]\r\n" + c.section);
        kwConsole.sends.clear();
        lines.clear();
        SendKwFirmware(kwConsole, pageLine());
        if (c.file.empty()) {
            EXPECT_TRUE(kwConsole.sends.empty());
            EXPECT_EQ(lines, Lines{"No Firmware to Download"});
            continue;
        }
        ASSERT_EQ(kwConsole.sends.size(), 1u);
        // The file is resolved under the home folder, and the command area is hidden for the send.
        EXPECT_EQ(kwConsole.sends[0].file, home.path() + "/" + c.file);
        EXPECT_EQ(kwConsole.sends[0].commandsLeft, KwConsole::kCommandsHidden);
        EXPECT_TRUE(lines.empty());
    }
}

TEST_F(KwTest, SendPutsTheSelectedStoredCommandIntoTheCommandBoxes) {
    const std::vector<CommandRecord> commands = {{"1D 49 41", "6"}, {"\"Hi\"", ""}};
    // Index 1 selects the quoted command, and its empty in-count is copied as it stands.
    SendKwConfigCommand(kwConsole, commands, 1, pageLine());
    ASSERT_EQ(kwConsole.sends.size(), 1u);
    EXPECT_EQ(kwConsole.sends[0].command, "\"Hi\"");
    EXPECT_EQ(kwConsole.sends[0].inCount, "");
    // Off the window but still the active frame: the send takes the command, not a file.
    EXPECT_EQ(kwConsole.sends[0].commandsLeft, KwConsole::kCommandsOffWindow);

    // Index -1 and an index equal to the table size are both out of range. Each adds an error line
    // and sends nothing.
    for (int index : {-1, 2})
        SendKwConfigCommand(kwConsole, commands, index, pageLine());
    EXPECT_EQ(kwConsole.sends.size(), 1u);
    EXPECT_EQ(lines, Lines(2, "frmKW, cmdConfiguration Error: 9 Subscript out of range"));
}

TEST_F(KwTest, ResetQueuesTheResetOnAReadyPortOnly) {
    addPort(1);
    addPort(2, "COM2, 115200, DTR, OFF");
    work(1).PortStopFlag = true;
    // Port 1 is ready even though its stop flag was set. Reset clears the flag, queues the two
    // bytes 1D FF, marks the write pending and arms an 800 ms watchdog on port 1.
    ResetKwPrinter(kwConsole, pageLine());
    EXPECT_EQ(work(1).SendBuffer, std::string("\x1d\xff", 2));
    EXPECT_TRUE(work(1).WritePending);
    EXPECT_FALSE(work(1).PortStopFlag);
    EXPECT_EQ(windows.watchdogs, (std::vector<std::pair<int, int>>{{1, 800}}));

    // Index 1 selects port 2, which is off. Index -1 selects no port, so each call shows a line
    // and queues nothing.
    kwConsole.listIndex = 1;
    ResetKwPrinter(kwConsole, pageLine());
    kwConsole.listIndex = -1;
    ResetKwPrinter(kwConsole, pageLine());
    EXPECT_EQ(lines, (Lines{"Port  2 is Off", "No Active Ports"}));
    EXPECT_FALSE(work(2).WritePending);
}

TEST_F(KwTest, TheStartCheckExplainsAPortThatIsNotOnAndOtherwiseSendsTheCommandLine) {
    const Lines portTrouble = {"UNABLE TO OPEN PORT.",
                               "PLEASE RESOLVE THE PORT ISSUE,",
                               "DETERMINE IF PRINTER IS SET FOR",
                               "NATIVE USB OR PRINTER CLASS USB",
                               "FROM PRINTER DIGNOSTIC PRINT OUT.",
                               "USE BUTTONS IN USB PROGRAM CONTROL",
                               "FRAME TO SET PROGRAM TO THE USB",
                               "TYPE ON DIGNOSTIC PRINT OUT,",
                               "THEN RESTART THIS UTILITY."};
    struct Case {
        std::string portLine;
        int listIndex;
        std::string commandLine;
        bool portOn;
        Lines shown;
        std::string sent; // "" when nothing is sent
    };
    // A port marked "on" in lowercase counts as on, and the path with a space goes out whole as a
    // file. An empty command line sends nothing but still reports the port on. With index -1 the
    // check reports the port on, yet it shows error 9 and sends nothing.
    const std::vector<Case> cases = {
        {"USB, NATIVE, OFF", 0, "fw.bin", false, portTrouble, ""},
        {"COM1, 115200, DTR, on", 0, "C:\\scripts\\demo one.txt", true, {},
         "C:\\scripts\\demo one.txt"},
        {"USB, NATIVE, ON", 0, "", true, {}, ""},
        {"USB, NATIVE, ON", -1, "fw.bin", true,
         {"frmKW, cmdKWDload Error:  9 Subscript out of range"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portLine + " / " + c.commandLine);
        PortCfg.assign({c.portLine});
        NumPorts = 1;
        kwConsole.listIndex = c.listIndex;
        kwConsole.sends.clear();
        lines.clear();
        EXPECT_EQ(KwPortStartCheck(kwConsole, c.commandLine, pageLine()), c.portOn);
        EXPECT_EQ(lines, c.shown);
        if (c.sent.empty()) {
            EXPECT_TRUE(kwConsole.sends.empty());
        } else {
            ASSERT_EQ(kwConsole.sends.size(), 1u);
            EXPECT_EQ(kwConsole.sends[0].file, c.sent);
            EXPECT_EQ(kwConsole.sends[0].commandsLeft, KwConsole::kCommandsHidden);
        }
    }
}

TEST_F(KwTest, AFontButtonSendsTheScriptItsKeyNames) {
    struct Case {
        std::string value; // DLOADKANJI; "-" for no key at all
        std::string sent;  // "" when nothing is sent
    };
    // Only a value that does not start with NONE sends; an empty value or a missing key gets the
    // same message.
    const std::vector<Case> cases = {
        {"fonts\\kanji.txt", "fonts\\kanji.txt"},
        {"NONE", ""},
        {"NONEkanji.txt", ""},
        {"", ""},
        {"-", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        writeSuPrinters("[KWASPRINTER]\r\nDLOADCHINESE=chinese.txt\r\n" +
                        (c.value == "-" ? std::string() : "DLOADKANJI=" + c.value + "\r\n"));
        kwConsole.sends.clear();
        lines.clear();
        RunFontScript(kwConsole, kKanjiKey, pageLine());
        if (c.sent.empty()) {
            EXPECT_TRUE(kwConsole.sends.empty());
            EXPECT_EQ(lines, Lines{"Missing script file for Asian Font Command Button."});
            continue;
        }
        ASSERT_EQ(kwConsole.sends.size(), 1u);
        EXPECT_EQ(kwConsole.sends[0].file, home.path() + "/" + c.sent);
        EXPECT_EQ(kwConsole.sends[0].commandsLeft, KwConsole::kCommandsHidden);
        EXPECT_TRUE(lines.empty());
    }
}

TEST_F(KwTest, TheFontPageStartCheckExplainsAPortThatIsNotOn) {
    PortCfg.assign({"USB, PRINTER CLASS, OFF"});
    NumPorts = 1;
    // The font check shows its own eight-line explanation for a port that is off.
    EXPECT_FALSE(AsianFontPortStartCheck(kwConsole, pageLine()));
    EXPECT_EQ(lines, (Lines{"Unable to open the COMM port for USB.",
                            "To resolve the issue, please use a printout of",
                            "the Diagnostics Form to determine if the printer",
                            "is set for Native or Printer Class USB.",
                            "Then use the Set USB Program Mode buttons",
                            "on this form to set the program to the USB type",
                            "that matches the type on the Diagnostics Form.",
                            "Then, please restart the utility."}));
    lines.clear();
    PortCfg(1) = "USB, PRINTER CLASS, ON";
    EXPECT_TRUE(AsianFontPortStartCheck(kwConsole, pageLine()));
    kwConsole.listIndex = -1;
    // Unlike the KW start check, an out-of-range index here returns false, with the timer error
    // line.
    EXPECT_FALSE(AsianFontPortStartCheck(kwConsole, pageLine()));
    EXPECT_EQ(lines, Lines{"frmKWAsianFont timer error:  9 Subscript out of range"});
}

} // namespace
