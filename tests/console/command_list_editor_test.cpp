/*
 * Tests the command list editor against a real file in a temporary folder. Each case writes an ini
 * text, loads it with DisplayConfigurationList, makes one edit, and then compares three things:
 * the file on disk, the loaded entries, and the status lines passed to the editor's callback.
 * Appends and replaces write single keys. Inserts and deletes rewrite the whole section with CA
 * keys renumbered from 1. A refused or failed edit must leave the file byte for byte unchanged and
 * show exactly one status line. Every test loads before editing, because edits are checked against
 * the list that was loaded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/command_list_editor.h"
#include "console/command_list_file.h"
#include "tests/support/temp_folder.h"

using testsupport::TempFolder;

namespace {

using Messages = std::vector<std::string>;

// A command list with a comment above and inside its section, an entry whose quoted command
// holds a comma, an entry without its count, and a section after it.
const std::string kHead = "; command list\r\n[Configure]\r\n; kept under the header\r\n";
// CA2's command is quoted and holds a comma, so splitting must honour quotes. CA3 has no blanks
// after its commas and no count, so it loads as kFeed with an empty count.
const std::string kEntries =
    "CA1=Reset, 1B 40, 0\r\n"
    "CA2=Hello, \"Hello, world\", 0\r\n"
    "CA3=Feed,1B 64 03\r\n";
// The blank line and the [Other] section must survive every edit, since every expected file ends
// with kTail.
const std::string kTail = "\r\n[Other]\r\nKey=Value\r\n";
// NumConfig=3 matches the three entries, so this file loads without any status line.
const std::string kThree = kHead + "NumConfig=3\r\n" + kEntries + kTail;

// The forms the reader yields: blanks after commas are gone, while the quotes around Hello's
// command are kept.
const CommandListEntry kReset{"Reset", "1B 40", "0"};
const CommandListEntry kHello{"Hello", "\"Hello, world\"", "0"};
const CommandListEntry kFeed{"Feed", "1B 64 03", ""};
// The entry typed into edits. It appears in no file at the start, so its presence shows the edit
// landed.
const CommandListEntry kCut{"Cut", "1D 56 00", "2"};

// The file as the editor leaves it after a rewrite of the whole section.
std::string section(const std::vector<std::string>& lines) {
    std::string text = kHead;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text + kTail;
}

// An editor on a file of its own, with the status lines it showed.
struct Fixture {
    // Members are built in declaration order: folder, path, status, editor. So the file exists and
    // status is constructed before the editor that holds the path and the callback appending to
    // status.
    explicit Fixture(const std::string& content)
        : path(folder.write("cmds.ini", content)),
          editor(path, [this](const std::string& line) { status.push_back(line); }) {}

    // Reads from disk on each call, so checks see what the editor actually wrote.
    std::string file() const { return TempFolder::read(path); }

    TempFolder folder;
    std::string path;
    Messages status;
    CommandListEditor editor;
};

// "[Configure]" and the lines under it, each ended with CRLF.
std::string configure(const std::vector<std::string>& lines) {
    std::string text = "[Configure]\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The exact status texts the editor must show; the tests compare whole strings.
const std::string kFileError = "Configuration File Error";
const std::string kChanged = "Entry would change when stored (comma, quote or length)";
const std::string kMissing = "Missing command or description";
const std::string kInvalidCommand = "Invalid Command String";
const std::string kTooMany = "Unable to use more than 99 keys";

// Identical entries under NumConfig=count. For example, numbered(2) gives NumConfig=2, "CA1=Entry
// 1, 1B 40, 0" and "CA2=Entry 2, 1B 40, 0". Used to reach the 99-key limit and to stand for a file
// grown elsewhere.
std::string numbered(int count) {
    std::string text = "[Configure]\r\nNumConfig=" + std::to_string(count) + "\r\n";
    for (int k = 1; k <= count; ++k)
        text += "CA" + std::to_string(k) + "=Entry " + std::to_string(k) + ", 1B 40, 0\r\n";
    return text;
}

} // namespace

// A fault keeps the entries loaded before it. "missing entry" keeps CA1 when CA2 is absent, and
// "four-character entry" rejects "A,1," after CA1. Out-of-range counts show error texts instead of
// kFileError: -2 gives error 9, and 99999, beyond 16 bits, gives error 6.
TEST(CommandListFile, LoadsEntriesUpToTheFirstFault) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<CommandListEntry> entries;
        Messages status;
    };
    const Case cases[] = {
        {"fields split by the parameter rules", kThree, {kReset, kHello, kFeed}, {}},
        {"names without regard to case", "[configure]\r\nnumconfig=1\r\nca1=Reset,1B 40,0\r\n",
         {kReset}, {}},
        {"count taken from its first field", configure({"NumConfig=1,x", "CA1=Reset, 1B 40, 0"}),
         {kReset}, {}},
        {"description only", configure({"NumConfig=1", "CA1=Just a title"}),
         {{"Just a title", "", ""}}, {}},
        // The ini reader trims the blanks, so the comma is the value's last character.
        {"comma and blanks at the end", configure({"NumConfig=1", "CA1=Reset, 1B 40,   "}),
         {{"Reset", "1B 40", ""}}, {}},
        {"empty list", configure({"NumConfig=0"}), {}, {}},
        {"no section", "[Other]\r\nNumConfig=1\r\nCA1=Reset, 1B 40, 0\r\n", {}, {kFileError}},
        {"four-character count", configure({"NumConfig=1000", "CA1=Reset, 1B 40, 0"}), {},
         {kFileError}},
        {"missing entry", configure({"NumConfig=3", "CA1=Reset, 1B 40, 0", "CA3=Cut, 1D 56 00, 2"}),
         {kReset}, {kFileError}},
        {"four-character entry", configure({"NumConfig=2", "CA1=Reset, 1B 40, 0", "CA2=A,1,"}),
         {kReset}, {kFileError}},
        {"entry of blanks only", configure({"NumConfig=1", "CA1=        "}), {}, {kFileError}},
        {"negative count", configure({"NumConfig=-2"}), {},
         {"frmConfigMaint, DisplayList Error: 9 Subscript out of range"}},
        {"count beyond 16 bits", configure({"NumConfig=99999", "CA1=Reset, 1B 40, 0"}), {},
         {"frmConfigMaint, DisplayList Error: 6 Overflow"}},
        {"empty file", "", {}, {kFileError}},
    };
    // Each case gets a fresh folder and editor, so no status line or entry carries over between
    // cases.
    for (const Case& c : cases) {
        Fixture f(c.file);
        f.editor.DisplayConfigurationList();
        EXPECT_EQ(f.editor.entries(), c.entries) << c.what;
        EXPECT_EQ(f.status, c.status) << c.what;
    }
}

// A second load must replace the list rather than add a second copy of it.
TEST(CommandListFile, LoadingReplacesTheEntriesLoadedBefore) {
    Fixture f(kThree);
    f.editor.DisplayConfigurationList();
    f.editor.DisplayConfigurationList();
    EXPECT_EQ(f.editor.entries().size(), 3u);
}

// The existing lines keep their spacing (CA3 stays compact), so an append edits NumConfig in place
// and adds CA4 after the last entry.
TEST(CommandListFile, AppendWritesTheNextKeyAndTheCount) {
    Fixture f(kThree);
    f.editor.DisplayConfigurationList();
    ASSERT_TRUE(f.editor.AppendKey(kCut));
    EXPECT_EQ(f.file(), kHead + "NumConfig=4\r\n" + kEntries + "CA4=Cut, 1D 56 00, 2\r\n" + kTail);
    EXPECT_EQ(f.editor.entries(), (std::vector<CommandListEntry>{kReset, kHello, kFeed, kCut}));
    EXPECT_EQ(f.status, Messages{"Key successfully appended"});
}

// selected is zero-based. Insert puts kCut in front of it, and -1 puts it at the end. Rewritten
// entries take the form "description, command, count", so the compact "CA3=Feed,1B 64 03" comes
// back as "Feed, 1B 64 03, " with a trailing comma and blank.
TEST(CommandListFile, InsertAndDeleteRewriteTheSectionWithoutGaps) {
    struct Case {
        const char* what;
        std::string before;
        int selected;
        bool insert; // else delete
        std::vector<std::string> after;
        std::string message;
    };
    // Extra=1, the comment and CA9 follow the counted entries; the expected rewrite drops all
    // three.
    const std::string withStrayKey =
        kHead + "NumConfig=3\r\n" + kEntries + "Extra=1\r\n; note\r\nCA9=old\r\n" + kTail;
    const std::string reset = "CA1=Reset, 1B 40, 0";
    const std::string hello = "=Hello, \"Hello, world\", 0";
    const std::string feed = "=Feed, 1B 64 03, ";
    const std::string cut = "=Cut, 1D 56 00, 2";
    const Case cases[] = {
        {"insert in front of the second", withStrayKey, 1, true,
         {"NumConfig=4", reset, "CA2" + cut, "CA3" + hello, "CA4" + feed},
         "Key successfully Inserted"},
        {"insert in front of the first", kThree, 0, true,
         {"NumConfig=4", "CA1" + cut, "CA2=Reset, 1B 40, 0", "CA3" + hello, "CA4" + feed},
         "Key successfully Inserted"},
        {"insert with nothing selected goes to the end", kThree, -1, true,
         {"NumConfig=4", reset, "CA2" + hello, "CA3" + feed, "CA4" + cut},
         "Key successfully Inserted"},
        {"insert into an empty list", kHead + "NumConfig=0\r\n" + kTail, -1, true,
         {"NumConfig=1", "CA1" + cut}, "Key successfully Inserted"},
        {"delete the second", withStrayKey, 1, false, {"NumConfig=2", reset, "CA2" + feed},
         "Key successfully removed"},
        {"delete the last", kThree, 2, false, {"NumConfig=2", reset, "CA2" + hello},
         "Key successfully removed"},
    };
    for (const Case& c : cases) {
        Fixture f(c.before);
        f.editor.DisplayConfigurationList();
        const bool done =
            c.insert ? f.editor.InsertKey(c.selected, kCut) : f.editor.DeleteKey(c.selected);
        EXPECT_TRUE(done) << c.what;
        EXPECT_EQ(f.file(), section(c.after)) << c.what;
        // after holds NumConfig plus one line per entry, so the list must hold after.size() - 1
        // entries.
        EXPECT_EQ(f.editor.entries().size(), c.after.size() - 1) << c.what;
        EXPECT_EQ(f.status, Messages{c.message}) << c.what;
    }
}

// Only CA2 changes. CA3 keeps its compact stored form, unlike after a rewrite.
TEST(CommandListFile, ReplaceWritesOnlyTheSelectedKey) {
    Fixture f(kThree);
    f.editor.DisplayConfigurationList();
    ASSERT_TRUE(f.editor.ReplaceKey(1, kCut));
    EXPECT_EQ(f.file(), kHead + "NumConfig=3\r\nCA1=Reset, 1B 40, 0\r\nCA2=Cut, 1D 56 00, 2\r\n" +
                            "CA3=Feed,1B 64 03\r\n" + kTail);
    EXPECT_EQ(f.editor.entries(), (std::vector<CommandListEntry>{kReset, kCut, kFeed}));
    EXPECT_EQ(f.status, Messages{"Key successfully replaced"});
}

TEST(CommandListFile, RefusedEditsLeaveTheFileAlone) {
    enum class Edit { Append, Insert, Replace, Delete };
    struct Case {
        const char* what;
        std::string file;
        Edit edit;
        int selected;
        CommandListEntry typed;
        std::string message;
    };
    const std::string one = configure({"NumConfig=1", "CA1=Reset, 1B 40, 0"});
    const std::string uncounted = configure({"CA1=Reset, 1B 40, 0"});
    // "1B" plus 49 repeats of " 20" gives 2 + 147 = 149 characters. Together with the description
    // and count, the stored value goes past the 149 characters the reader takes.
    const std::string longCommand = [] {
        std::string hex = "1B";
        for (int i = 0; i < 49; ++i)
            hex += " 20";
        return hex;
    }();
    // numbered(100) and numbered(101) load past 99 entries, so even replace and delete are refused
    // there. With numbered(99), only edits that add an entry are refused.
    const Case cases[] = {
        {"empty description", kThree, Edit::Append, 0, {"", "1B 40", "0"}, kMissing},
        {"empty command", kThree, Edit::Insert, 0, {"Reset", "", "0"}, kMissing},
        {"empty count", kThree, Edit::Replace, 0, {"Reset", "1B 40", ""}, kMissing},
        {"command not hex", kThree, Edit::Append, 0, {"Reset", "1B 4G", "0"}, kInvalidCommand},
        {"command not hex, insert", kThree, Edit::Insert, 1, {"Reset", "ESC @", "0"},
         kInvalidCommand},
        {"command not hex, replace", kThree, Edit::Replace, 1, {"Reset", "1B40 0", "0"},
         kInvalidCommand},
        // Stored as typed, these would come back as other fields.
        {"comma in the description", kThree, Edit::Append, 0, {"Reset, then feed", "1B 40", "0"},
         kChanged},
        {"comma in the count", kThree, Edit::Insert, 0, {"Reset", "1B 40", "1,2"}, kChanged},
        {"description of blanks", kThree, Edit::Replace, 0, {"   ", "1B 40", "0"}, kChanged},
        {"longer than the reader takes", kThree, Edit::Append, 0, {"Blanks", longCommand, "0"},
         kChanged},
        {"delete the only entry", one, Edit::Delete, 0, {}, "Unable to delete last key"},
        {"replace with nothing selected", kThree, Edit::Replace, -1, kCut, "No key selected"},
        {"delete with nothing selected", kThree, Edit::Delete, -1, {}, "No key selected"},
        {"append without a count", uncounted, Edit::Append, 0, kCut, kFileError},
        {"delete without a count", uncounted, Edit::Delete, 0, {}, kFileError},
        {"append to a negative count", configure({"NumConfig=-1"}), Edit::Append, 0, kCut,
         kFileError},
        // Two digits at most: entry 100 would be stored as CA10 and the count as 10.
        {"append a hundredth", numbered(99), Edit::Append, 0, kCut, kTooMany},
        {"insert a hundredth", numbered(99), Edit::Insert, 0, kCut, kTooMany},
        {"replace the hundredth", numbered(100), Edit::Replace, 99, kCut, kTooMany},
        {"delete from 101", numbered(101), Edit::Delete, 0, {}, kTooMany},
    };
    for (const Case& c : cases) {
        Fixture f(c.file);
        f.editor.DisplayConfigurationList();
        // Drops any line from loading, so only the edit's own message is compared.
        f.status.clear();
        // Starts true, so an edit kind the switch missed would fail EXPECT_FALSE rather than pass
        // silently.
        bool done = true;
        switch (c.edit) {
        case Edit::Append: done = f.editor.AppendKey(c.typed); break;
        case Edit::Insert: done = f.editor.InsertKey(c.selected, c.typed); break;
        case Edit::Replace: done = f.editor.ReplaceKey(c.selected, c.typed); break;
        case Edit::Delete: done = f.editor.DeleteKey(c.selected); break;
        }
        EXPECT_FALSE(done) << c.what;
        EXPECT_EQ(f.file(), c.file) << c.what;
        EXPECT_EQ(f.status, Messages{c.message}) << c.what;
    }
}

// The load stopped at "CA3=abcd" (four characters) with two entries, while NumConfig says 4. Both
// rewrites therefore report kFileError and write nothing.
TEST(CommandListFile, RebuildRefusedWhenTheFileNoLongerMatchesTheLoadedList) {
    // Loading stopped at the broken third entry: a rewrite from the two loaded ones would lose
    // the fourth.
    const std::string broken = configure({"NumConfig=4", "CA1=Reset, 1B 40, 0",
                                          "CA2=Cut, 1D 56 00, 2", "CA3=abcd",
                                          "CA4=Feed, 1B 64 03, 0"});
    Fixture partial(broken);
    partial.editor.DisplayConfigurationList();
    partial.status.clear();
    EXPECT_FALSE(partial.editor.DeleteKey(0));
    EXPECT_FALSE(partial.editor.InsertKey(0, kCut));
    EXPECT_EQ(partial.file(), broken);
    EXPECT_EQ(partial.status, (Messages{kFileError, kFileError}));

    // Another program added an entry since the list was loaded.
    Fixture changed(kThree);
    // After loading three entries, the file is replaced by numbered(4). The insert is refused and
    // the grown file stays as is. The append still succeeds, and the list ends with five entries,
    // one more than the grown file.
    changed.editor.DisplayConfigurationList();
    const std::string grown = numbered(4);
    changed.folder.write("cmds.ini", grown);
    EXPECT_FALSE(changed.editor.InsertKey(0, kCut));
    EXPECT_EQ(changed.file(), grown);
    // Appending and replacing write single keys and go ahead.
    EXPECT_TRUE(changed.editor.AppendKey(kCut));
    EXPECT_EQ(changed.editor.entries().size(), 5u);
}

// Both entries load, but their rewritten form would differ. Rewritten with blanks, "compact and
// long" grows from 148 to 140 + 2 + 5 + 2 + 1 = 150 characters, past the 149 the reader takes.
// Insert and delete at index 0 are refused with a message naming CA2. Deleting index 1 removes CA2
// itself, so it succeeds.
TEST(CommandListFile, RebuildRefusedWhenAStoredEntryWouldChange) {
    // Stored in other forms than the editor's: written again as "description, command, count"
    // the first would split at its unclosed quote, the second would outgrow what the reader takes.
    struct Case {
        const char* what;
        std::string entry;
    };
    const Case cases[] = {
        {"unclosed quote", "\"Half quoted description"},
        {"compact and long", std::string(140, 'd') + ",1B 40,0"},
    };
    for (const Case& c : cases) {
        const std::string file = configure(
            {"NumConfig=3", "CA1=Reset, 1B 40, 0", "CA2=" + c.entry, "CA3=Cut, 1D 56 00, 2"});
        Fixture f(file);
        f.editor.DisplayConfigurationList();
        ASSERT_EQ(f.editor.entries().size(), 3u) << c.what;
        EXPECT_FALSE(f.editor.InsertKey(0, kCut)) << c.what;
        EXPECT_FALSE(f.editor.DeleteKey(0)) << c.what;
        EXPECT_EQ(f.file(), file) << c.what;
        const std::string refused = "Key CA2 would change when rewritten (comma, quote or length)";
        EXPECT_EQ(f.status, (Messages{refused, refused})) << c.what;
        // Deleting that entry itself writes the others only.
        EXPECT_TRUE(f.editor.DeleteKey(1)) << c.what;
        EXPECT_EQ(f.editor.entries(), (std::vector<CommandListEntry>{kReset, kCut})) << c.what;
    }
}

// 246 + 4 = 250 characters for the name. Append and replace report kWriteError, while insert and
// delete report kFileError. In both cases the file still equals kThree.
TEST(CommandListFile, FailedWritesAreReportedAndChangeNothing) {
    // The writer builds the new file beside the old one; a name this long leaves no room for the
    // temporary name, so every write fails while reading still works.
    const std::string name = std::string(246, 'c') + ".ini";
    const std::string kWriteError = "Error writing new configuration File";
    struct Case {
        const char* what;
        std::function<bool(CommandListEditor&)> edit;
        std::string message;
    };
    const Case cases[] = {
        {"append", [](CommandListEditor& e) { return e.AppendKey(kCut); }, kWriteError},
        {"replace", [](CommandListEditor& e) { return e.ReplaceKey(0, kCut); }, kWriteError},
        {"insert", [](CommandListEditor& e) { return e.InsertKey(0, kCut); }, kFileError},
        {"delete", [](CommandListEditor& e) { return e.DeleteKey(0); }, kFileError},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = folder.write(name, kThree);
        Messages status;
        CommandListEditor editor(path, [&](const std::string& line) { status.push_back(line); });
        editor.DisplayConfigurationList();
        ASSERT_EQ(editor.entries().size(), 3u) << c.what;
        EXPECT_FALSE(c.edit(editor)) << c.what;
        EXPECT_EQ(TempFolder::read(path), kThree) << c.what;
        EXPECT_EQ(status, Messages{c.message}) << c.what;
    }
}

// The first insert and delete pair turns kThree into the editor's own form (settled). Three more
// rounds at index 2 must reproduce it exactly, proving repeated rewrites keep each entry
// unchanged.
TEST(CommandListFile, EntriesKeepTheirFormThroughRepeatedRewrites) {
    Fixture f(kThree);
    f.editor.DisplayConfigurationList();
    ASSERT_TRUE(f.editor.InsertKey(0, kCut));
    ASSERT_TRUE(f.editor.DeleteKey(0));
    const std::string settled = f.file();
    const auto entries = f.editor.entries();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(f.editor.InsertKey(2, kCut));
        ASSERT_TRUE(f.editor.DeleteKey(2));
    }
    EXPECT_EQ(f.file(), settled);
    EXPECT_EQ(f.editor.entries(), entries);
    EXPECT_EQ(entries, (std::vector<CommandListEntry>{kReset, kHello, kFeed}));
}

// entryReadsBack says whether the stored form commandEntryValue gives would load back as the same
// fields. For length: 142 characters + ", 1B, 0" (7) = 149, the most the reader takes; 143
// characters makes 150.
TEST(CommandListFile, EntryReadsBackAsTyped) {
    struct Case {
        CommandListEntry entry;
        bool readsBack;
    };
    const Case cases[] = {
        {{"Reset", "1B 40", "0"}, true},
        {{"  Reset", "  1B 40", " 0  "}, true}, // blanks the reader drops anyway
        {{"Say \"hi\"", "\"Hello, world\"", "0"}, true},
        {{"\"Reset, feed\"", "1B 40", "0"}, true},
        {{"Reset, feed", "1B 40", "0"}, false},
        {{"Reset", "\"Hello, world", "0"}, false},
        {{"\"Reset", "1B 40", "0\""}, false}, // the reader would drop the enclosing quotes
        {{"Reset", "1B 40", "1,2"}, false},
        {{std::string(142, 'd'), "1B", "0"}, true}, // 149 characters, all the reader takes
        {{std::string(143, 'd'), "1B", "0"}, false},
    };
    // The stored form is printed on failure to show what the reader would see.
    for (const Case& c : cases)
        EXPECT_EQ(entryReadsBack(c.entry), c.readsBack) << commandEntryValue(c.entry);
}
