#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/command_list_file.h"

namespace platform {
class ProfileIni;
}

// What the command-list editor does to its file: it loads the entries and appends, inserts,
// replaces or deletes one, leaving the entries numbered from 1 without gaps. Every message goes
// to the editor's status list through the writer it is given. No member lets an exception out.
//
// Insert and delete rewrite the whole [Configure] section from the entries as loaded, in one
// write that either happens whole or not at all. They refuse when the file's NumConfig no longer
// matches what was loaded, since the rewrite would then drop or invent entries, and when an entry
// stored in another form (without the blank after each comma, or with an unclosed quote) would
// come back as another entry once written in the editor's form.
class CommandListEditor {
public:
    using StatusWriter = std::function<void(const std::string&)>;

    // `file`: the command-list file, in its stored form (see platform::Paths).
    CommandListEditor(std::string file, StatusWriter showStatus);

    const std::string& file() const { return file_; }

    // The entries as last loaded, in file order: entry k is element k - 1.
    const std::vector<CommandListEntry>& entries() const { return entries_; }

    // Loads the file's entries in place of the old ones. Loading stops at the first entry that is
    // missing or cannot be split; the entries before it stay loaded.
    void DisplayConfigurationList();

    // The edits. `typed` is what the edit boxes hold; `selected` is the selected list item
    // (from 0; -1 when none). Each returns true when the file was written; the entries have then
    // been loaded again and the success message shown.
    bool AppendKey(const CommandListEntry& typed);
    // Puts the new entry in front of the selected one; with none selected, at the end.
    bool InsertKey(int selected, const CommandListEntry& typed);
    bool ReplaceKey(int selected, const CommandListEntry& typed);
    bool DeleteKey(int selected);

private:
    std::string hostPath() const;
    // The checks an entry typed for append, insert and replace must pass; false after a message.
    bool entryAccepted(const CommandListEntry& typed);
    // NumConfig as the edits read it; nothing, after a message, when it is missing or no count.
    std::optional<int> storedCount(const platform::ProfileIni& ini);
    // Whether `count` is what was loaded; false after a message.
    bool matchesLoaded(int count);
    // Whether the selected item is one of the loaded entries.
    bool isEntry(int selected) const;
    // Whether every loaded entry but `skipped` (from 0; -1 for none) reads back as loaded when
    // written again in the editor's form; false after a message naming the first that would not.
    bool rewriteKeepsEntries(int skipped);
    // The [Configure] section holding exactly `entries`, written at once.
    bool rewrite(platform::ProfileIni& ini, const std::vector<CommandListEntry>& entries);
    // After a successful write: loads the entries again and shows `message`.
    void reloaded(const std::string& message);

    std::string file_;
    StatusWriter showStatus_;
    std::vector<CommandListEntry> entries_;
};
