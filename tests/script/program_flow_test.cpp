/*
 * Runs interpreter statements through ProcessProgLine and checks IF/ELSE/ENDF, WHILE/ENDW nesting
 * and levels, and cancellation. Statements run either one at a time on a ScriptRecord set up by
 * hand, or as a whole script file read by runScript. runScript plays the reader's part: it counts
 * lines and turns skip mode off at ENDF, ELSE or ENDW. ProcessProgLine sets skip mode and tracks
 * levels, and a true ENDW makes it reread the file from the loop's start line.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dispatcher.h"
#include "script/file_table.h"
#include "script/program_language.h"
#include "tests/script/program_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// A plain substring search, so the word counts anywhere in the line, including inside quoted text.
bool holds(const std::string& line, const char* word) { return line.find(word) != std::string::npos; }

class ProgramScriptTest : public ProgramTest {
protected:
    // Reads a script of statement lines from a real file the way the interpreter does: every
    // line read counts in LineNumber and a set stop flag ends the script; in skip mode a line is
    // passed over unless it holds ENDF, ELSE or ENDW (a passed WHILE line is counted); every
    // other line is a statement. Returns the error texts of the statements that failed.
    std::vector<std::string> runScript(int port, const std::string& text) {
        // The script is a real file in the file table so that ENDW can reread it through
        // ScriptFileNum.
        const int number = fileTable().open(folder.write("program.txt", text), kTextInput);
        ScriptRecord& script = record(port);
        script.ScriptFileNum = number;
        script.LineNumber = 0;
        std::vector<std::string> errors;
        // The 10000-line cap ends a script whose loop never stops, instead of hanging the test.
        for (int lines = 0; lines < 10000 && !fileTable().atEnd(number) && !work(port).PortStopFlag;
             ++lines) {
            const std::string line = fileTable().readLine(number);
            ++script.LineNumber;
            const bool skipping = script.SkipMode;
            if (skipping) {
                if (holds(line, "WHILE"))
                    ++script.SkippedWhiles;
                if (holds(line, "ENDF") || holds(line, "ELSE") || holds(line, "ENDW"))
                    script.SkipMode = false;
            }
            // Tells ProcessProgLine that this line is the one that ended skipping.
            script.LineEndedSkip = skipping && !script.SkipMode;
            if (script.SkipMode)
                continue;
            if (!ProcessProgLine(port, line))
                errors.push_back(ProgErrText);
        }
        fileTable().close(number);
        return errors;
    }

    // The script's lines joined with CR LF, as scripts are stored.
    static std::string lines(std::initializer_list<const char*> list) {
        std::string text;
        for (const char* line : list)
            text += std::string(line) + "\r\n";
        return text;
    }

    testsupport::TempFolder folder;
};

TEST_F(ProgramScriptTest, IfRunsEitherItsThenOrItsElsePart) {
    struct Case {
        std::string script;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {lines({"IF =1 > =2 -", "SHOW =\"then\" =\"\" =\"\" =\"\"", "ELSE - - - -",
                "SHOW =\"else\" =\"\" =\"\" =\"\"", "ENDF - - - -", "SHOW =\"after\" =\"\" =\"\" =\"\""}),
         {"else", "after"}},
        {lines({"IF =3 > =2 -", "SHOW =\"then\" =\"\" =\"\" =\"\"", "ELSE - - - -",
                "SHOW =\"else\" =\"\" =\"\" =\"\"", "ENDF - - - -", "SHOW =\"after\" =\"\" =\"\" =\"\""}),
         {"then", "after"}},
        {lines({"IF =1 > =2 -", "SHOW =\"then\" =\"\" =\"\" =\"\"", "ENDF - - - -",
                "SHOW =\"after\" =\"\" =\"\" =\"\""}),
         {"after"}},
        // IF keeps no nesting count: the inner ENDF ends the skipping of the outer false IF.
        {lines({"IF =1 = =2 -", "IF =1 = =1 -", "SHOW =\"inner\" =\"\" =\"\" =\"\"", "ENDF - - - -",
                "SHOW =\"outer tail\" =\"\" =\"\" =\"\"", "ENDF - - - -"}),
         {"outer tail"}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty record, so no skip mode or level carries over.
        record(1) = {};
        console.list.items.clear();
        EXPECT_TRUE(runScript(1, c.script).empty()) << c.script;
        EXPECT_EQ(console.list.items, c.shown) << c.script;
        EXPECT_FALSE(record(1).SkipMode) << c.script;
    }
}

TEST_F(ProgramScriptTest, WhileRereadsTheScriptFromItsLineUntilTheConditionFails) {
    const std::vector<std::string> errors = runScript(
        1, lines({"CLEAR - - - -", "SET I =0 - -", "WHILE I < =3 -", "ADD I =1 I -",
                  "SHOW =\"pass \" I =\"\" =\"\"", "ENDW - - - -", "SHOW =\"done\" =\"\" =\"\" =\"\""}));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(console.list.items, (std::vector<std::string>{"pass 1", "pass 2", "pass 3", "done"}));
    EXPECT_EQ(record(1).Level, 0);
    // LineNumber ends at 7, the script's length, not the count of all lines read, so a reread sets
    // it back to the loop's line instead of adding to it.
    EXPECT_EQ(record(1).LineNumber, 7);
}

TEST_F(ProgramScriptTest, NestedWhileLoopsEachKeepTheirOwnLevel) {
    const std::vector<std::string> errors = runScript(
        1, lines({"CLEAR - - - -", "SET I =0 - -", "WHILE I < =2 -", "ADD I =1 I -", "SET J =0 - -",
                  "WHILE J < =3 -", "ADD J =1 J -", "SHOW I J =\"\" =\"\"", "ENDW - - - -",
                  "ENDW - - - -", "SHOW =\"done\" =\"\" =\"\" =\"\""}));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(console.list.items, (std::vector<std::string>{"11", "12", "13", "21", "22", "23", "done"}));
    EXPECT_EQ(record(1).Level, 0);
    EXPECT_EQ(record(1).LevelStartLine[0], 3);
    EXPECT_EQ(record(1).LevelStartLine[1], 6);
}

TEST_F(ProgramScriptTest, FalseWhileSkipsItsWholeBodyIncludingLoopsInside) {
    const std::vector<std::string> errors = runScript(
        1, lines({"WHILE =1 > =2 -", "SHOW =\"body\" =\"\" =\"\" =\"\"", "WHILE =1 = =1 -",
                  "SHOW =\"inner\" =\"\" =\"\" =\"\"", "ENDW - - - -",
                  "SHOW =\"still body\" =\"\" =\"\" =\"\"", "ENDW - - - -",
                  "SHOW =\"after\" =\"\" =\"\" =\"\""}));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(console.list.items, std::vector<std::string>{"after"});
    EXPECT_EQ(record(1).Level, 0);
    EXPECT_EQ(record(1).SkippedWhiles, 0);
    EXPECT_FALSE(record(1).SkipMode);
}

TEST_F(ProgramScriptTest, EndlessLoopGivesTheWindowSystemATurnSoCancelEndsIt) {
    int turns = 0;
    // Reposts itself through the dispatcher and sets the stop flag on its fifth turn. Reaching
    // five turns shows that the interpreter lets posted work run while it loops.
    std::function<void()> cancelLater = [&] {
        if (++turns == 5)
            work(1).PortStopFlag = true;
        else
            platform::dispatcher().post(cancelLater);
    };
    platform::dispatcher().post(cancelLater);

    // WHILE =1 = =1 never ends on its own; only the stop flag ends it.
    EXPECT_TRUE(runScript(1, lines({"WHILE =1 = =1 -", "ENDW - - - -"})).empty());
    EXPECT_EQ(turns, 5);
}

TEST_F(ProgramTest, WhileLevelsStopAtSevenAndAreSharedWithLoop) {
    ScriptRecord& script = record(1);
    // LOOP and WHILE share the Level count and the LevelStartLine slots.
    script.Level = 2;  // two LOOPs open
    script.LineNumber = 40;
    // A false WHILE still opens a level and records its start line before it starts skipping.
    EXPECT_TRUE(ProcessProgLine(1, "WHILE =1 = =2 -"));
    EXPECT_EQ(script.Level, 3);
    EXPECT_EQ(script.LevelStartLine[2], 40);
    EXPECT_TRUE(script.LevelFlag[2]);
    EXPECT_TRUE(script.SkipMode);

    script.SkipMode = false;
    script.Level = 6;
    script.LineNumber = 50;
    EXPECT_TRUE(ProcessProgLine(1, "WHILE =1 = =2 -"));
    EXPECT_EQ(script.Level, 7);
    EXPECT_EQ(script.LevelStartLine[6], 50);

    // An eighth level is refused: nothing is recorded and the line still succeeds.
    script.SkipMode = false;
    script.LineNumber = 60;
    EXPECT_TRUE(ProcessProgLine(1, "WHILE =1 = =2 -"));
    EXPECT_EQ(shown(), "Too many levels of nesting");
    EXPECT_EQ(script.Level, 7);
    EXPECT_FALSE(script.SkipMode);
    EXPECT_EQ(script.LevelStartLine[7], 0);

    // The next ENDW closes the seventh level; its condition was false, so nothing is re-read.
    EXPECT_TRUE(ProcessProgLine(1, "ENDW - - - -"));
    EXPECT_EQ(script.Level, 6);
    EXPECT_EQ(script.LineNumber, 60);
}

TEST_F(ProgramTest, EndwThatClosesASkippedWhileGoesOnSkipping) {
    ScriptRecord& script = record(1);
    script.Level = 1;
    script.SkippedWhiles = 2;
    // With two skipped WHILEs open, this ENDW closes one of them, keeps skipping and leaves Level
    // at 1.
    EXPECT_TRUE(ProcessProgLine(1, "ENDW - - - -"));
    EXPECT_EQ(script.SkippedWhiles, 1);
    EXPECT_TRUE(script.SkipMode);
    EXPECT_EQ(script.Level, 1);
}

TEST_F(ProgramTest, EndwWithoutAnOpenScriptFileFails) {
    record(1).LineNumber = 3;
    ASSERT_TRUE(ProcessProgLine(1, "WHILE =1 = =1 -"));
    EXPECT_FALSE(ProcessProgLine(1, "ENDW - - - -"));
    EXPECT_EQ(ProgErrText, "modProg, ProcessProgLine Error: 52 Bad file name or number");
}

} // namespace
