/*
 * Tests the [UTI] utility commands in command files run through the fixture's runScript: nested
 * LOOP and LOOP NEXT and their limits, display modes, the response box and capture files. Each
 * test writes a script and runs it with ProcessCommandFile against the fake printer. It then
 * checks the bytes written, the status lines and globals such as LoopLevel, ScriptLine, Abort and
 * CaptureOn. Replies queued with reply() are handed out one per read to the [WAI] waits.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "script/script_rewind.h"
#include "tests/dltool/usb_printer_fixture.h"

namespace {

using UtilityCommand = dltest::DownloadToolUsbTest;

TEST_F(UtilityCommand, LoopsRepeatTheirBodyAndNest) {
    runScript({
        "[UTI] LOOP 3",
        "[HEX] 01",
        "[UTI] LOOP 2",
        "[HEX] 02",
        "[UTI] LOOP NEXT",
        "[UTI] LOOP NEXT",
        "[HEX] 03",
    });
    EXPECT_EQ(sent(), "\x01\x02\x02\x01\x02\x02\x01\x02\x02\x03");
    EXPECT_EQ(LoopLevel, 0);
    EXPECT_EQ(ScriptLine, 7);
    EXPECT_FALSE(Abort);
}

TEST_F(UtilityCommand, ALoopBelongsToTheCommandFileThatOpenedIt) {
    // The nested file's NEXT finds no loop of its own, and the loop it leaves open ends with it:
    // the outer NEXT repeats the outer body only.
    writeScript("inner.txt", {"[HEX] 02", "[UTI] LOOP NEXT", "[UTI] LOOP 5", "[HEX] 03"});
    // Trace: each outer pass sends 01, then inner.txt sends 02 and reports its stray NEXT. Its
    // LOOP 5 opens, 03 is sent, and that loop is dropped when the file ends. So the result is 01
    // 02 03 twice, then 04, with the warning shown twice.
    runScript({"[UTI] LOOP 2", "[HEX] 01", "[CON] inner.txt", "[UTI] LOOP NEXT", "[HEX] 04"});
    EXPECT_EQ(sent(), "\x01\x02\x03\x01\x02\x03\x04");
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"LOOP NEXT without valid LOOP start",
                                                       "LOOP NEXT without valid LOOP start"}));
    EXPECT_EQ(LoopLevel, 0);
    EXPECT_EQ(ScriptLine, 5);
    EXPECT_FALSE(Abort);
}

TEST_F(UtilityCommand, AZeroLoopRunsItsBodyOnceAndItsNextFindsNoLoop) {
    // LOOP 0 reports "0 count loop ignored" and runs its body once. Its NEXT then has no loop to
    // close.
    runScript({"[UTI] LOOP 0", "[HEX] 01", "[UTI] LOOP NEXT", "[HEX] 02"});
    EXPECT_EQ(sent(), "\x01\x02");
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"0 count loop ignored", "LOOP NEXT without valid LOOP start"}));
    EXPECT_FALSE(Abort);
}

TEST_F(UtilityCommand, TheSeventeenthOpenLoopIsAnError) {
    std::vector<std::string> lines(17, "[UTI] LOOP 2");
    runScript(lines);
    EXPECT_EQ(statusLines().front(), "9  Subscript out of range");
    EXPECT_EQ(statusLines()[1], "Utility LOOP Command Error.");
    EXPECT_EQ(statusLines()[2], "Command Line Number is: 17");
    EXPECT_TRUE(Abort);
}

TEST_F(UtilityCommand, BoundedJumpsBackEndALoopWithAnOverflow) {
    // Lines ended by a lone CR count as lines for the jump back too.
    home.write("main.txt", "[UTI] LOOP 5\r[HEX] 01\r[UTI] LOOP NEXT\r[HEX] 02\r");
    // Limited to two rewinds, LOOP 5 sends 01 three times: the first pass plus two jumps back. The
    // third jump then overflows with error 6 and aborts.
    LimitScriptRewinds(2);
    InitEventFlags();
    DownloadMode = 1;
    ProcessCommandFile(home.file("main.txt"));
    LimitScriptRewinds(std::nullopt);
    EXPECT_EQ(sent(), "\x01\x01\x01");
    EXPECT_EQ(statusLines().front(), "6  Overflow");
    EXPECT_EQ(statusLines()[1], "Utility LOOP Command Error.");
    EXPECT_TRUE(Abort);

    // sent() spans both runs, so the five passes here add to the earlier three: 3 + 5 = 8 bytes of
    // 01.
    runScript({"[UTI] LOOP 5", "[HEX] 01", "[UTI] LOOP NEXT"});
    EXPECT_EQ(sent(), std::string(8, '\x01'));
    EXPECT_FALSE(Abort);
}

TEST_F(UtilityCommand, DisplayModesAndTheResponseBox) {
    reply({"A\r"});
    // SETU RTXT switches to text display, so the reply "A\r" appears as "A (D) " in the status
    // list through STAT VIEW. The response box stays empty.
    runScript({"[UTI] SETU RTXT", "[WAI] RCVT 2 10 04", "[UTI] STAT VIEW"});
    EXPECT_EQ(statusLines().back(), "A (D) ");
    EXPECT_EQ(mainWindow.response, "");

    reply({"OK"});
    // usb.writes() spans both runs, so it starts with both 10 04 requests. RESP PRIN writes the
    // response plus a line feed.
    runScript({"[UTI] SETU RTXT", "[WAI] RCVT 2 10 04", "[UTI] RESP PRIN", "[UTI] RESP CLEA", "[UTI] RESP PRIN"});
    // The second print has nothing but its line feed.
    EXPECT_EQ(usb.writes(), (std::vector<std::string>{"\x10\x04", "\x10\x04", "OK\n", "\n"}));

    // Every send starts in hex display again.
    reply({"A"});
    // Without SETU RTXT the reply is shown in hex, so "A" becomes "41 " in the response box.
    runScript({"[WAI] RCVC 10 04"});
    EXPECT_EQ(mainWindow.response, "41 ");

    // STAT CLEA empties the list first. The unknown STAT subcommand and the unknown utility
    // command each only add a warning.
    runScript({"[UTI] STAT CLEA", "[UTI] STAT WHAT", "[UTI] XXXX"});
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"Warning:  Unknown Utility Status Command",
                                                       "Warning:  Unknown line in Configuration File"}));
}

TEST_F(UtilityCommand, ACaptureFileTakesWhatIsReceived) {
    const std::string capture = home.file("capture.txt");
    reply({"A\r"});
    // The capture file gets the text-mode rendering of what was received. SETU FILC then closes it
    // and clears CaptureOn.
    runScript({"[UTI] SETU RTXT", "[UTI] SETU FILO " + capture, "[WAI] RCVT 2 10 04", "[UTI] SETU FILC"});
    EXPECT_EQ(testsupport::TempFolder::read(capture), "A (D) ");
    EXPECT_FALSE(CaptureOn);

    // In hex display the bytes go to the file as they came.
    const std::string binary = home.file("capture.bin");
    // The explicit length of 2 keeps the leading zero byte, which must reach the file unchanged.
    reply({std::string("\x00\x1B", 2)});
    runScript({"[UTI] SETU FILO " + binary, "[WAI] RCVT 2 10 04"});
    EXPECT_EQ(testsupport::TempFolder::read(binary), std::string("\x00\x1B", 2));

    runScript({"[UTI] SETU FILK " + binary});
    EXPECT_FALSE(std::filesystem::exists(binary));
    // Nothing but a file is deleted.
    std::filesystem::create_directory(home.file("folder"));
    runScript({"[UTI] SETU FILK " + home.file("folder")});
    EXPECT_TRUE(std::filesystem::is_directory(home.file("folder")));

    // A capture file in a missing folder shows the error and the file name, and aborts the run.
    runScript({"[UTI] SETU FILO " + home.file("no/such/folder/x.txt")});
    EXPECT_TRUE(shown("Error Opening Save File"));
    EXPECT_TRUE(shown("File Name = " + home.file("no/such/folder/x.txt")));
    EXPECT_TRUE(Abort);
}

} // namespace
