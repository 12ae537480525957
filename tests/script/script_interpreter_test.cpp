/*
 * Drives the script interpreter through ScriptTest. Each test writes script files into the
 * temporary folder and starts one on a fake port, either with run or with RunScript followed by
 * passes and finish. It then compares the port's writes (one string per write call), the console
 * items and the port's record. Table tests call restart before each case, because engine state,
 * ports and console items otherwise carry over from the previous case. The Downloads fixture swaps
 * the engine's download procedures for fakes that log each start and queue fixed bytes, so section
 * dispatch can be checked on its own; two Interpreter tests call InstallDownloads instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_state/port_state.h"
#include "portmgr/port_table.h"
#include "portmgr/startup_ini.h"
#include "script/download_record.h"
#include "script/downloads.h"
#include "script/engine_procedures.h"
#include "script/script_interpreter.h"
#include "script/script_sections.h"
#include "tests/script/script_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using Lines = std::vector<std::string>;

// Prefix of the console line for a stopped script. Tests append a space and the line number, so
// the expected text holds two blanks before the number, as in kCancel + " 2".
const std::string kCancel = "Error or operator initiated cancel on line ";

// Adds nothing to ScriptTest; it only gives these tests their own suite name.
class Interpreter : public ScriptTest {};

TEST_F(Interpreter, SectionsTurnTheirLinesIntoWritesAndConsoleLines) {
    struct Case {
        const char* name;
        std::string text;
        Lines writes;
        Lines shown;
    };
    // Each case is one whole script. In "comments", "[MES] Don't" loses the blank after ] and
    // everything from the apostrophe on, which leaves "Don". In the TEX case, the header's empty
    // remainder is itself a text line, so the first write is a bare line feed.
    const Case cases[] = {
        {"hex and quoted text", "[HEX\n1B 40\n\"Hi\"\n[QUO\n\"Q[0D]\"\n",
         {"\x1b@", "Hi\n", "Q\r\n"}, {}},
        {"the header is upper-cased and the rest of its line is a line", "[hex] 1B 40\n",
         {"\x1b@"}, {}},
        {"text lines, empty ones as a line feed, the header's own line included",
         "[TEX\nA[1B]B\n\n  two\n", {"\n", "A\x1b" "B\n", "\n", "  two\n"}, {}},
        {"empty and blank hex lines are skipped", "[HEX\n\n   \n1B\n", {"\x1b"}, {}},
        {"comments", "[HEX\n' note\n1B 40 ' trailing\n[MES] Don't\n", {"\x1b@"}, {"Don"}},
        {"messages keep their leading blanks; the character after ] is dropped",
         "[MES]Hello\n[MES\n  indented  \n", {}, {"ello", "  ", "  indented"}},
        {"an unknown header keeps the section", "[HEX\n[FOO] 1B\n", {"\x1b"},
         {"Unknown Section [FOO"}},
        {"port lines", "[POR\nCLEAN\n", {}, {"Invalid PORT parameter"}},
        {"ignored sections", "[DL_\n1B\n[PTR\n1B\n[TIM\n1B\n[GFX\n1B\n[GET\n1B\n[DAT\n1B\n[OPO\n1B\n",
         {}, {}},
        {"a line that does not convert sends nothing and says why",
         "[HEX\n1G\n1B\n[TEX\nx[zz\n", {"\x1b", "\n"},
         {"Invalid hex character", "Invalid Process Mixed line Data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // restart drops the ports along with the engine state, so the port is added again for
        // every case.
        restart();
        auto port = addPort(1);
        // run returns false if the script is still active after 2000 passes, so a hang fails here
        // instead of passing with partial output.
        ASSERT_TRUE(run(script("s.txt", c.text)));
        EXPECT_EQ(port->writes, c.writes);
        EXPECT_EQ(console.list.items, c.shown);
    }
}

TEST_F(Interpreter, LinesBeforeTheFirstHeaderBelongToThePortsLastSection) {
    auto port = addPort(1);
    ASSERT_TRUE(run(script("none.txt", "1B\n")));
    EXPECT_TRUE(port->writes.empty()); // a port that never read a header

    // The last section is kept per port across scripts. more.txt has no header, so its 40 is read
    // as hex only because hex.txt left port 1 in HEX.
    ASSERT_TRUE(run(script("hex.txt", "[HEX\n1B\n")));
    ASSERT_TRUE(run(script("more.txt", "40\n")));
    EXPECT_EQ(port->writes, (Lines{"\x1b", "\x40"}));
}

TEST_F(Interpreter, BeepAndResetSectionsActOnEveryLineEmptyOnesToo) {
    auto port = addPort(1);
    ASSERT_TRUE(run(script("s.txt", "[BEE\n\n\nx\n[RES\n\n")));
    EXPECT_EQ(scriptWindows.beeps, 4); // the header's own line is the first
    // "[RES\n\n" has two lines, the header's own and one empty one, so two reset writes and two
    // watchdog entries follow.
    EXPECT_EQ(port->writes, (Lines{"\x1d\xff", "\x1d\xff"}));
    EXPECT_EQ(windows.watchdogs, (std::vector<std::pair<int, int>>{{1, 800}, {1, 800}}));
}

TEST_F(Interpreter, ProgramLinesLoopAndSkipWithTheScriptsLines) {
    auto port = addPort(1);
    ASSERT_TRUE(run(script("s.txt", "[PRO\n"
                                    "CLEAR - - - -\n"
                                    "SET N =0 - -\n"
                                    "WHILE N < =3 -\n"
                                    "ADD N =1 N -\n"
                                    "[HEX\n"
                                    "1B\n"
                                    "[PRO\n"
                                    "ENDW - - - -\n"
                                    "SHOW N =\"\" =\"\" =\"\"\n"
                                    "IF =1 > =2 -\n"
                                    "[MES] skipped\n"
                                    "WHILE skipped\n"
                                    "[MES] ELSE shown\n"
                                    "[PRO\n"
                                    "ENDF - - - -\n"
                                    "BOGUS - - - -\n"
                                    "[MES] end\n")));
    // The body, including the HEX section between the PRO lines, runs three times: N goes 0, 1, 2.
    // SHOW then prints 3, the value ADD left when the loop stopped.
    EXPECT_EQ(port->writes, Lines(3, "\x1b"));
    // The false IF keeps the "[MES] skipped" line off the console. BOGUS reports an unknown
    // command, but the script goes on to its last message.
    EXPECT_EQ(console.list.items, (Lines{"3", "ELSE shown", "unknown PROG Command", "end"}));
    // The WHILE met while skipping is counted here rather than opening a loop.
    EXPECT_EQ(record(1).SkippedWhiles, 1);
}

TEST_F(Interpreter, AWhileLoopInANestedFileReadsThatFileAgain) {
    auto port = addPort(1);
    script("loop.txt", "[PRO\nCLEAR - - - -\nSET N =0 - -\nWHILE N < =2 -\nADD N =1 N -\n"
                       "[HEX\n1B\n[PRO\nENDW - - - -\n");
    ASSERT_TRUE(run(script("main.txt", "[MES] start\n[CON\nloop.txt\n[MES] main back\n")));
    // The WHILE in loop.txt goes back into loop.txt itself. Its two passes (N is 0, then 1) give
    // two writes, and main.txt then resumes after its CON line.
    EXPECT_EQ(port->writes, Lines(2, "\x1b"));
    EXPECT_EQ(console.list.items, (Lines{"start", "main back"}));
}

TEST_F(Interpreter, ANewScriptDoesNotInheritTheSkipOfACancelledOne) {
    addPort(1);
    // Leftovers of a cancelled run; the new start below must clear them, or the message would be
    // skipped.
    record(1).SkipMode = true;
    record(1).SkippedWhiles = 2;
    ASSERT_TRUE(run(script("s.txt", "[MES] shown\n")));
    EXPECT_EQ(console.list.items, Lines{"shown"});
    EXPECT_EQ(record(1).SkippedWhiles, 0);
}

TEST_F(Interpreter, NestedFilesGoBackToTheLineSectionAndLoopOfTheirParents) {
    auto port = addPort(1);
    const std::string main = script("main.txt", "[UTI\nLOOP 2\n[CON\na.txt\n[UTI\nLOOP NEXT\n"
                                                "[MES] done\n");
    script("a.txt", "[MES] in a\n[CON\nb.txt\n[MES] a back\n");
    // After c.txt, which ends in a message section, b.txt's next line is a file again.
    script("b.txt", "[CON\nc.txt\nd.txt\n[MES] b back\n");
    script("c.txt", "[HEX\n1B\n[MES] in c\n");
    script("d.txt", "[MES] in d\n");

    // LOOP 2 in main.txt repeats the whole CON chain, so the five nested lines appear twice but
    // "done" appears only once.
    ASSERT_TRUE(run(main));
    const Lines once{"in a", "in c", "in d", "b back", "a back"};
    Lines expected = once;
    expected.insert(expected.end(), once.begin(), once.end());
    expected.push_back("done");
    EXPECT_EQ(console.list.items, expected);
    EXPECT_EQ(port->writes, (Lines{"\x1b", "\x1b"}));
    // After the last nested file returns, the record points at main.txt again, the depth is back
    // to zero and no file is left open.
    EXPECT_EQ(record(1).FileNumDepth, 0);
    EXPECT_EQ(record(1).ScriptFile, main);
    EXPECT_FALSE(record(1).ScriptOpen);
}

TEST_F(Interpreter, AStopInANestedFileEndsEveryFileAndNamesTheLineWhereItStopped) {
    addPort(1);
    const std::string main = script("main.txt", "[CON\na.txt\n[MES] main back\n");
    script("a.txt", "[CON\nb.txt\n[MES] a back\n");
    script("b.txt", "[MES] in b\n[DEL\nsoon\n[MES] not reached\n");

    ASSERT_TRUE(run(main));
    EXPECT_EQ(console.list.items, (Lines{"in b", kCancel + " 3"}));
    EXPECT_EQ(record(1).FileNumDepth, 0);
    EXPECT_FALSE(record(1).ScriptOpen);

    // A stop that unwound three files leaves the port able to start a fresh script.
    ASSERT_TRUE(run(script("again.txt", "[MES] runs again\n")));
    EXPECT_EQ(console.list.items.back(), "runs again");
}

TEST_F(Interpreter, AParentGoesOnCountingItsOwnLinesAfterANestedFile) {
    addPort(1);
    script("a.txt", "[MES] one\n[MES] two\n[MES] three\n[MES] four\n");
    ASSERT_TRUE(run(script("main.txt", "[CON\na.txt\n[DEL\nbad\n")));
    EXPECT_EQ(console.list.items.back(), kCancel + " 4");
}

// f0.txt runs f1.txt, which runs f2.txt, and so on up to f<last>.txt.
std::string writeChain(const testsupport::TempFolder& folder, int last) {
    // Every file except the last holds a CON section that runs the next file, then a message shown
    // on return.
    for (int i = 0; i < last; ++i)
        folder.write("f" + std::to_string(i) + ".txt", "[CON\nf" + std::to_string(i + 1) +
                                                            ".txt\n[MES] back in f" +
                                                            std::to_string(i) + "\n");
    folder.write("f" + std::to_string(last) + ".txt", "[MES] in f" + std::to_string(last) + "\n");
    // Only the first file's path is returned; the rest are reached by nesting.
    return folder.file("f0.txt");
}

TEST_F(Interpreter, FiveParentFilesAreKeptAndASixthNestingIsRefused) {
    addPort(1);
    // With last = 5, files f0 to f4 are parents while f5 runs: five parents, which is accepted.
    ASSERT_TRUE(run(writeChain(folder, 5)));
    EXPECT_EQ(console.list.items, (Lines{"in f5", "back in f4", "back in f3", "back in f2",
                                         "back in f1", "back in f0"}));

    console.list.items.clear();
    ASSERT_TRUE(run(writeChain(folder, 6)));
    // The long path makes the error line longer than 55 characters, so pieces splits it the way
    // the console does.
    EXPECT_EQ(console.list.items,
              pieces({"Too many nested script files: " + folder.file("f6.txt"), kCancel + " 2"}));
    EXPECT_EQ(record(1).FileNumDepth, 0);
}

TEST_F(Interpreter, AScriptEndsStoppedAndOnlyACancelIsReported) {
    addPort(1);
    ASSERT_TRUE(run(script("plain.txt", "[MES] hi\n")));
    EXPECT_EQ(console.list.items, Lines{"hi"});
    // Even a normal end leaves the stop flag set; only a cancel adds a line to the console.
    EXPECT_TRUE(work(1).PortStopFlag);
    EXPECT_FALSE(work(1).ScriptActive);

    console.list.items.clear();
    RunScript(1, false, script("slow.txt", "[DEL\n10\n[MES] late\n"));
    passes(3);
    work(1).PortStopFlag = true; // the console's Cancel
    ASSERT_TRUE(finish());
    EXPECT_EQ(console.list.items, Lines{kCancel + " 2"});

    console.list.items.clear();
    ASSERT_TRUE(run(folder.file("missing.txt")));
    EXPECT_EQ(console.list.items, pieces({"Can't find " + folder.file("missing.txt"), kCancel + " 0"}));
}

TEST_F(Interpreter, TheEndClosesTheCapturePutsTheClientAddressBackAndEndsAnAutomaticRun) {
    addPort(1);
    TcpAddr = "192.168.0.20";
    AutoMode = true;
    int unloads = 0;
    engineProcedures().UnloadMainForm = [&unloads] { ++unloads; };
    // The image wait changes the client address and its read is never answered.
    ASSERT_TRUE(run(script("s.txt", "[UTI\nSETU FILO cap.txt\nSETU WANU 4\n[WAI\nSRVI\n")));
    // The image wait changed the client address, and the script's end restored the value set
    // before the run.
    EXPECT_EQ(TcpAddr, "192.168.0.20");
    EXPECT_FALSE(record(1).CaptureOn);
    EXPECT_EQ(record(1).CaptureFileNum, 0);
    // AutoMode makes the end unload the main form, and exactly once.
    EXPECT_EQ(unloads, 1);
}

TEST_F(Interpreter, AWaitLineHoldsTheScriptUntilItsReplyHasCome) {
    auto port = addPort(1);
    RunScript(1, false, script("s.txt", "[WAI\nRCVT (2) 1D 49 01\n[MES] after\n"));
    passes(20);
    EXPECT_EQ(port->writes, Lines{"\x1d\x49\x01"});
    // The count in parentheses becomes the length of the read that is started.
    EXPECT_EQ(port->count("ReadComm 2"), 1);
    // Twenty passes without a reply neither finish the wait nor reach the message.
    EXPECT_TRUE(console.list.items.empty());

    port->arrive("AB");
    ASSERT_TRUE(finish());
    EXPECT_EQ(record(1).RecvText, "AB");
    EXPECT_EQ(console.list.items, Lines{"after"});
}

TEST_F(Interpreter, AStatusLineJudgesTheReplyAndStopsOnAMismatch) {
    for (const bool matching : {true, false}) {
        SCOPED_TRACE(matching);
        restart();
        auto port = addPort(1);
        port->replyTo("\x1d\x72\x01", {matching ? "\x06" : "\x15"});
        ASSERT_TRUE(run(script("s.txt", "[EXP\n06\n[UTI\nSETU RHEX\n[STA\nON 1D 72 01\n"
                                        "[MES] ok\n")));
        const Lines expected =
            matching ? Lines{"ok"} : Lines{"Status Error15", kCancel + " 6"};
        EXPECT_EQ(console.list.items, expected);
    }
}

TEST_F(Interpreter, AWaitLineWithNothingToSendOrReadWatchesTheLine) {
    addPort(1);
    ASSERT_TRUE(run(script("s.txt", "[WAI\nDSRT\n[MES] goes on\n")));
    // The fake port has no line events.
    EXPECT_EQ(console.list.items, (Lines{"Invalid Wait for Response Command", "goes on"}));
}

TEST_F(Interpreter, WaitLinesGoToTheSecondPortAndTheScriptWaitsForIt) {
    auto own = addPort(1);
    auto second = addPort(2, "SERVER, 127.0.0.1, 9100, ON");
    // COMM SEC sends wait lines to the port the windows name as server port; without this, the
    // next test shows a subscript error.
    windows.serverPort = 2;
    RunScript(1, false, script("s.txt", "[UTI\nCOMM SEC\n[WAI\nRCVT (1) 10\n[MES] after\n"));
    passes(20);
    EXPECT_EQ(second->writes, Lines{"\x10"});
    EXPECT_TRUE(own->writes.empty());
    EXPECT_TRUE(console.list.items.empty());

    second->arrive("Z");
    ASSERT_TRUE(finish());
    EXPECT_EQ(console.list.items, Lines{"after"});
    // The reply is stored in the second port's record, not in port 1's.
    EXPECT_EQ(record(2).RecvText, "Z");
}

TEST_F(Interpreter, AWaitForASecondPortThatWasNotFoundIsTrapped) {
    addPort(1);
    ASSERT_TRUE(run(script("s.txt", "[UTI\nCOMM SEC\n[WAI\nRCVT (1) 10\n")));
    EXPECT_EQ(console.list.items,
              (Lines{"File Access Error 9: Subscript out of range", kCancel + " 4"}));
}

TEST_F(Interpreter, ADelayHoldsTheScriptForItsTenthsOfASecond) {
    addPort(1);
    RunScript(1, false, script("s.txt", "[DEL\n10\n[MES] later\n"));
    // Ten tenths make a 1000 ms deadline. At exactly 1000 ms the script is still held, and only
    // the next millisecond releases it.
    time.clock.advance(1000);
    passes(5);
    EXPECT_TRUE(console.list.items.empty());
    time.clock.advance(1);
    ASSERT_TRUE(finish());
    EXPECT_EQ(console.list.items, Lines{"later"});
}

// Downloads installed as fakes: each start records its call and sends "DATA"; the next step
// ends the download.
class Downloads : public ScriptTest {
protected:
    Downloads() { install(); }

    void install() {
        // The same step serves all four procedures, so every download start leaves one "what file
        // | folder" entry and queues "DATA" for the engine to write.
        EngineProcedures& p = engineProcedures();
        // A start is recorded with the folder the downloads complete relative names from.
        const auto step = [this](const std::string& what, const std::string& file) {
            // Starts without a file name are not logged and queue nothing.
            if (!file.empty())
                calls.push_back(what + " " + file + " | " + FileDlRec[1].DefaultPath);
            WaitOutputBytes = file.empty() ? "" : "DATA";
            // Returning succeed lets a case make every start fail.
            return succeed;
        };
        p.DownloadFile = [step](int, bool, const std::string& prefix, const std::string& file) {
            return step("file [" + prefix + "]", file);
        };
        p.FlashDownload = [step](int, bool, const std::string& file) {
            return step("flash", file);
        };
        p.BootDownload = [step](int, bool, const std::string& file) { return step("boot", file); };
        p.ImagerBankDownload = [step](int, bool, const std::string& file) {
            return step("bank", file);
        };
    }

    Lines calls;
    bool succeed = true;
};

TEST_F(Downloads, EachDownloadSectionStartsItsDownloadWithTheScriptsFolder) {
    struct Case {
        std::string text;
        std::string call;
        bool withPath;
    };
    // The hex number before a LOG or BMP file ends up in the prefix, so 0a on a LOG line gives
    // prefix bytes ending in 0a. BIN drops its leading word and gets no prefix. FLA is the one
    // section that leaves DefaultPath empty.
    const Case cases[] = {
        {"[LOG\n0a logo one.bmp\n", std::string("file [\x1d#\x0a] logo one.bmp"), true},
        {"[BMP\n2 pic.bmp\n", std::string("file [\x1d#\x02\x1b] pic.bmp"), true},
        {"[BIN\nx plain.bin\n", "file [] plain.bin", true},
        {"[BOO\nboot.pbt\n", "boot boot.pbt", true},
        {"[IMA\nbank.ib1\n", "bank bank.ib1", true},
        {"[FLA\nfirm.bin\n", "flash firm.bin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        restart();
        // restart leaves no download procedures, so the fakes are installed again.
        install();
        calls.clear();
        // Clearing the record keeps one case's folder from showing up in the next case, which
        // matters for the FLA case that expects none.
        FileDlRec = {};
        auto port = addPort(1);
        const std::string path = script("s.txt", c.text + "[MES] after\n");
        ASSERT_TRUE(run(path));
        EXPECT_EQ(calls, Lines{c.call + " | " + (c.withPath ? path : "")});
        EXPECT_EQ(port->writes, Lines{"DATA"});
        EXPECT_EQ(console.list.items, Lines{"after"});
    }
}

TEST_F(Interpreter, ALogoNextToTheScriptIsDownloadedAfterItsPrefix) {
    InstallDownloads();
    auto port = addPort(1);
    const std::string logo(300, '\x5a');
    folder.write("logo.bmp", logo);
    ASSERT_TRUE(run(script("s.txt", "[LOG\n01 logo.bmp\n[MES] after\n")));
    // The 300 bytes of logo.bmp follow the prefix in two writes, 256 bytes and then the remaining
    // 44.
    EXPECT_EQ(port->writes, (Lines{std::string("\x1d#\x01"), logo.substr(0, 256), logo.substr(256)}));
    EXPECT_EQ(console.list.items.back(), "after");
}

TEST_F(Interpreter, AnEmptyFileDownloadEndsOnceAndTheScriptGoesOn) {
    InstallDownloads();
    auto port = addPort(1);
    folder.write("empty.bin", "");
    ASSERT_TRUE(run(script("s.txt", "[BIN\n1 empty.bin\n[HEX\n1B 40\n")));
    // A zero-byte file writes nothing of its own. The download still reports its size and
    // completion once, and the HEX line that follows is sent.
    EXPECT_EQ(port->writes, (Lines{"\x1b\x40"}));
    EXPECT_EQ(console.list.items, (Lines{"empty.bin file size is: 0", "Port 1 download is complete"}));
}

TEST_F(Downloads, AFlashDownloadArmsTheReplyOfItsFirstStep) {
    addPort(1);
    engineProcedures().FlashDownload = [](int, bool, const std::string&) {
        WaitOutputBytes = "STEP";
        ExpectedCount = 1;
        ReadStopMode = 3;
        return true;
    };
    // No passes are made: the checks below see what the start alone copied into the port's work
    // from the values the flash procedure set.
    RunScript(1, false, script("s.txt", "[FLA\nfirm.bin\n"));
    EXPECT_TRUE(work(1).FlashDlActive);
    EXPECT_EQ(work(1).SendBuffer, "STEP");
    EXPECT_TRUE(work(1).ReadArmPending);
    EXPECT_EQ(work(1).ReadWantCount, 1);
    EXPECT_EQ(work(1).ReadBlockCount, 1);
    EXPECT_EQ(work(1).ReadMode, 3);
}

TEST_F(Downloads, ARefusedDownloadLineStopsTheScript) {
    struct Case {
        std::string text;
        bool installed;
        bool succeeds;
        Lines shown;
    };
    const Case cases[] = {
        {"[LOG\nZZ logo.bmp\n", true, true, {"Invalid hex character"}},
        {"[LOG\n123 logo.bmp\n", true, true, {"Invalid Hex Input"}},
        {"[LOG\n01\n", true, true, {"Missing file name in line 01"}},
        {"[BIN\nplain.bin\n", true, true, {"Missing file name in line plain.bin"}},
        {"[BOO\nboot.pbt\n", true, false, {}},
        {"[LOG\n01 logo.bmp\n", false, true, {kFileDownloadNotAvailable}},
        {"[FLA\nfirm.bin\n", false, true, {kFlashDownloadNotAvailable}},
        {"[IMA\nbank.ib1\n", false, true, {kImageDownloadNotAvailable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        restart();
        // The cases marked not installed rely on restart having removed the procedures.
        if (c.installed)
            install();
        succeed = c.succeeds;
        auto port = addPort(1);
        ASSERT_TRUE(run(script("s.txt", c.text + "[MES] not reached\n")));
        Lines expected = c.shown;
        expected.push_back(kCancel + " 2");
        EXPECT_EQ(console.list.items, expected);
        EXPECT_TRUE(port->writes.empty());
    }
}

TEST_F(Interpreter, ImageToolLinesStopTheScriptWhenTheyFail) {
    struct Case {
        bool installed;
        bool succeeds;
        Lines shown;
    };
    const Case cases[] = {
        {true, true, {"after"}},
        {true, false, {"Invalid TIFF parameter", kCancel + " 2"}},
        {false, true, {kImageToolsNotAvailable, kCancel + " 2"}},
    };
    for (const Case& c : cases) {
        restart();
        Lines lines;
        if (c.installed) {
            // The fake records each TIF line it is handed and answers with the case's result;
            // TiffErrText supplies the text shown when it fails.
            engineProcedures().ProcessTiffFile = [&lines, &c](int, const std::string& line) {
                lines.push_back(line);
                return c.succeeds;
            };
            engineProcedures().TiffErrText = [] { return std::string("Invalid TIFF parameter"); };
        }
        addPort(1);
        ASSERT_TRUE(run(script("s.txt", "[TIF\nIMAGE SHOW cap*.tif\n[MES] after\n")));
        EXPECT_EQ(console.list.items, c.shown);
        EXPECT_EQ(lines, c.installed ? Lines{"IMAGE SHOW cap*.tif"} : Lines{});
    }
}

} // namespace
