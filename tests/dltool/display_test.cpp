/*
 * Tests Display, which adds text to the main window's status list. Long texts are cut into
 * 55-character items, and an empty text becomes two blanks. At most 99 items are kept, an
 * exception from the list becomes a message box and sets Abort, and without a main window nothing
 * is shown.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "dltool/display.h"
#include "tests/dltool/dl_state_fixture.h"

namespace {

using DisplayTest = dltest::DownloadToolTest;

TEST_F(DisplayTest, LongTextsArePiecesOf55AndAnEmptyTextIsTwoBlanks) {
    // 120 characters split as 55, 55 and 10, giving three items.
    Display(std::string(55, 'a') + std::string(55, 'b') + std::string(10, 'c'));
    Display("");
    EXPECT_EQ(statusLines(), (std::vector<std::string>{std::string(55, 'a'), std::string(55, 'b'),
                                                       std::string(10, 'c'), "  "}));
    // The newest item is brought into view, then nothing stays selected.
    EXPECT_EQ(mainWindow.status.selectedHistory, (std::vector<int>{2, -1, 3, -1}));
}

TEST_F(DisplayTest, AtMost99ItemsAreKept) {
    for (int i = 1; i <= 99; ++i)
        Display(std::to_string(i));
    EXPECT_EQ(statusLines().size(), 99u);
    // The hundredth item drops the oldest, "1", so the count stays at 99.
    Display("100");
    ASSERT_EQ(statusLines().size(), 99u);
    EXPECT_EQ(statusLines().front(), "2");
    EXPECT_EQ(statusLines().back(), "100");
}

class FailingList : public testsupport::FakeStatusList {
public:
    void AddItem(const std::string&) override { throw std::out_of_range("list"); }
};

class WindowWithFailingList : public dltest::FakeMainWindow {
public:
    StatusList& lstUtilityStatus() override { return failing; }
    FailingList failing;
};

TEST_F(DisplayTest, AListThatFailsGivesAMessageBoxAndStopsTheRun) {
    WindowWithFailingList window;
    // Display reaches the list through MainForm, so pointing it here makes every add throw.
    MainForm = &window;
    Display("x");
    EXPECT_EQ(window.messageBoxes, (std::vector<std::string>{"Display Error 9: Subscript out of range"}));
    EXPECT_TRUE(Abort);
}

TEST_F(DisplayTest, WithoutAMainWindowNothingIsShown) {
    MainForm = nullptr;
    Display("x");
    EXPECT_FALSE(Abort);
}

} // namespace
