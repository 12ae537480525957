/*
 * Tests DisplayLine, which cuts a line into pieces of kConsolePieceLength (55) for the status
 * list, trims the list to 149 items, and instead hands whole lines to a KW page when a KW mode is
 * on. CapturedConsole gives each test a fake list that records its items, selections, refreshes
 * and the most items it held at once.
 */
#include <gtest/gtest.h>

#include <memory>

#include "console_line/console_line_writer.h"
#include "tests/support/fake_status_list.h"

using testsupport::CapturedConsole;
using testsupport::FakeKwPage;

TEST(ConsoleLineWriter, CutsLinesIntoPiecesOf55) {
    struct Case {
        size_t length;
        std::vector<size_t> pieces;
    };
    // An empty line becomes one item of two blanks, so length 0 gives a single piece of size 2; 56
    // characters give 55 and 1.
    const Case cases[] = {{0, {2}}, {55, {55}}, {56, {55, 1}}, {110, {55, 55}}, {165, {55, 55, 55}}};
    for (const auto& c : cases) {
        CapturedConsole console;
        DisplayLine(std::string(c.length, 'a'));
        ASSERT_EQ(console.list.items.size(), c.pieces.size()) << c.length;
        for (size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_EQ(console.list.items[i].size(), c.pieces[i]) << c.length;
    }
    CapturedConsole console;
    DisplayLine("");
    EXPECT_EQ(console.list.items, std::vector<std::string>{"  "});
}

TEST(ConsoleLineWriter, KeepsAtMost149ItemsWithTheNewestInViewAndNoneSelected) {
    CapturedConsole console;
    for (int i = 0; i < 149; ++i)
        console.list.items.push_back("old" + std::to_string(i));
    // 120 characters make pieces of 55, 55 and 10; 149 old items plus 3 new is 152, so the three
    // oldest go and old3 comes first.
    std::string line = std::string(55, 'x') + std::string(55, 'y') + std::string(10, 'z');
    DisplayLine(line);

    ASSERT_EQ(console.list.items.size(), 149u);
    EXPECT_EQ(console.list.items[0], "old3");
    EXPECT_EQ(console.list.items[146], std::string(55, 'x'));
    EXPECT_EQ(console.list.items[147], std::string(55, 'y'));
    EXPECT_EQ(console.list.items[148], std::string(10, 'z'));
    // Before trimming, the last of 152 items (index 151) is selected to bring it into view, then
    // the selection is cleared with -1.
    EXPECT_EQ(console.list.selectedHistory, (std::vector<int>{151, -1}));
    EXPECT_EQ(console.list.refreshes, 1);
}

TEST(ConsoleLineWriter, ALineLongerThanTheListKeepsItsLastPiecesWithoutHoldingTheRest) {
    // A long reply shown as one line: 300 pieces, of which the list keeps the last 149.
    CapturedConsole console;
    for (int i = 0; i < 10; ++i)
        console.list.items.push_back("old" + std::to_string(i));
    std::string line;
    for (int piece = 0; piece < 300; ++piece)
        line += std::string(kConsolePieceLength - 3, 'p') + std::to_string(100 + piece);

    DisplayLine(line);

    ASSERT_EQ(console.list.items.size(), 149u);
    // Of 300 pieces the last 149 are kept, so the first one kept is piece 151.
    EXPECT_EQ(console.list.items.front(), line.substr(151 * kConsolePieceLength, kConsolePieceLength));
    EXPECT_EQ(console.list.items.back(), line.substr(299 * kConsolePieceLength));
    // The list never held more than its 10 old items plus 149, so pieces past the limit were
    // dropped before being added.
    EXPECT_LE(console.list.mostHeld, 10u + 149u);
    EXPECT_EQ(console.list.selectedHistory.back(), -1);
}

TEST(ConsoleLineWriter, KwModesTakeWholeLinesAndCreateTheirPageOnce) {
    CapturedConsole console;
    std::vector<std::unique_ptr<FakeKwPage>> created;
    auto make = [&] {
        created.push_back(std::make_unique<FakeKwPage>());
        return created.back().get();
    };
    consoleOutputs().createKwForm = make;
    consoleOutputs().createKwAsForm = make;

    KwMode = true;
    // With both modes on, a single page is created and receives whole lines, the 120-character one
    // included, uncut.
    KwAsMode = true;
    const std::string longLine(120, 'k');
    DisplayLine(longLine);
    DisplayLine("second");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]->lines, (std::vector<std::string>{longLine, "second"}));

    KwMode = false;
    // Turning KwMode off while KwAsMode stays on creates a second page; nothing reaches the status
    // list.
    DisplayLine("asian");
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[1]->lines, std::vector<std::string>{"asian"});
    EXPECT_TRUE(console.list.items.empty());
}

TEST(ConsoleLineWriter, MissingListReportsDisplayErrorAndReturns) {
    CapturedConsole console;
    std::string shown;
    consoleOutputs().lstStatus = nullptr;
    consoleOutputs().messageBox = [&](const std::string& text) { shown = text; };
    DisplayLine("lost");
    EXPECT_EQ(shown, "Display Error 91: Object variable or With block variable not set");
}
