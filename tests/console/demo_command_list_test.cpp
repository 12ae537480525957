// The command list that ./run.sh puts into the demo's program folder, edited as a user edits it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command_list_editor.h"
#include "console/command_list_file.h"
#include "script/line_converters.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::TempFolder;

// The first three entries the demo list is expected to load, in file order; each holds a name, the
// command text and the reply count text.
const CommandListEntry kModel{"Printer model", "1D 49 40 27", "17"};
const CommandListEntry kVersion{"Firmware version", "1D 49 40 A3", "6"};
// Quoted text with bracketed hex inside it, sent with a reply count of 0.
const CommandListEntry kHello{"Print a line", "\"Hello from the console[1B 64 02]\"", "0"};
// Text with bytes between its words, and a reply to wait for.
const CommandListEntry kBold{"Bold total", "\"Total[1B 45 01] 12.50[1B 45 00]\"", "1"};

// The demo's commands.ini in a folder of its own, with the editor on it.
struct DemoList {
    // Copies the demo list from the source tree into a fresh folder so edits never touch the
    // original, then loads it into the editor.
    DemoList()
        : path(folder.write("commands.ini", TempFolder::read(std::string(SOURCE_DIR) + "/demo/commands.ini"))),
          editor(path, [this](const std::string& line) { status.push_back(line); }) {
        editor.DisplayConfigurationList();
    }

    // Declared in this order because path is made from folder and the editor's status callback
    // writes into status, so both must exist before the editor is built.
    TempFolder folder;
    std::string path;
    std::vector<std::string> status;
    CommandListEditor editor;
};

} // namespace

TEST(DemoCommandList, EveryEntryLoadsAndSendsWhatItSays) {
    DemoList demo;
    ASSERT_EQ(demo.editor.entries(), (std::vector<CommandListEntry>{kModel, kVersion, kHello}));
    EXPECT_EQ(demo.status, std::vector<std::string>{});
    // The bracketed hex becomes its three bytes inside the text, and the converted line ends with
    // a newline.
    ASSERT_TRUE(ProcessDataLine(kHello.command));
    EXPECT_EQ(ParamResult, "Hello from the console\x1b\x64\x02\n");
}

TEST(DemoCommandList, InsertAndDeleteKeepEveryEntryAsItWas) {
    DemoList demo;
    // InsertKey places the entry at the given index and shifts the rest down; DeleteKey removes by
    // index, and AppendKey adds at the end.
    ASSERT_TRUE(demo.editor.InsertKey(2, kBold)) << demo.status.back();
    EXPECT_EQ(demo.editor.entries(), (std::vector<CommandListEntry>{kModel, kVersion, kBold, kHello}));

    ASSERT_TRUE(demo.editor.DeleteKey(0)) << demo.status.back();
    EXPECT_EQ(demo.editor.entries(), (std::vector<CommandListEntry>{kVersion, kBold, kHello}));
    ASSERT_TRUE(demo.editor.DeleteKey(1)) << demo.status.back();
    EXPECT_EQ(demo.editor.entries(), (std::vector<CommandListEntry>{kVersion, kHello}));

    ASSERT_TRUE(demo.editor.AppendKey(kBold)) << demo.status.back();
    EXPECT_EQ(demo.editor.entries(), (std::vector<CommandListEntry>{kVersion, kHello, kBold}));
    // Each successful edit adds exactly one status line.
    EXPECT_EQ(demo.status, (std::vector<std::string>{"Key successfully Inserted", "Key successfully removed",
                                                     "Key successfully removed", "Key successfully appended"}));
    // The file is rewritten after each edit; the appended entry, now third, is saved as CA3 with
    // its fields joined by comma and space and a CRLF ending.
    EXPECT_NE(TempFolder::read(demo.path).find("CA3=Bold total, \"Total[1B 45 01] 12.50[1B 45 00]\", 1\r\n"),
              std::string::npos)
        << TempFolder::read(demo.path);
}
