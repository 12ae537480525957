/*
 * Carries out the command-list editor's loads and edits on its ini file. Loading fills entries_
 * field by field. Append, insert and replace first vet the typed entry with entryAccepted. Append
 * and replace write a single key. Insert and delete check that the file's count still matches
 * entries_ and that every kept entry reads back unchanged, then rewrite the whole section from a
 * copy of entries_. A successful edit reloads entries_ from the file.
 */
#include "console/command_list_editor.h"

#include "console/count_field.h"
#include "platform/paths.h"
#include "platform/profile_ini.h"
#include "platform/runtime_error.h"
#include "script/line_converters.h"
#include "script/parameter_splitter.h"
#include "script/trapped_line.h"

namespace {

constexpr char kFieldSeparator = ',';

const char* const kMissingField = "Missing command or description";
const char* const kInvalidCommand = "Invalid Command String";
const char* const kChangedWhenStored = "Entry would change when stored (comma, quote or length)";
const char* const kChangedWhenRewritten = " would change when rewritten (comma, quote or length)";
const char* const kFileError = "Configuration File Error";
const char* const kInvalidParameter = "Invalid parameter in configuration List File";
const char* const kWriteError = "Error writing new configuration File";
const char* const kLastKey = "Unable to delete last key";
const char* const kTooManyKeys = "Unable to use more than 99 keys";
const char* const kNoKeySelected = "No key selected";

} // namespace

CommandListEditor::CommandListEditor(std::string file, StatusWriter showStatus)
    : file_(std::move(file)), showStatus_(std::move(showStatus)) {}

std::string CommandListEditor::hostPath() const { return platform::Paths::toHost(file_); }

void CommandListEditor::DisplayConfigurationList() {
    try {
        // Cleared first, so a failure at any point leaves only the entries loaded before it.
        entries_.clear();
        const platform::ProfileIni ini(hostPath());
        const std::string count =
            ini.getString(kCommandListSection, kCommandCountKey, kMissingValue);
        // A missing NumConfig arrives as "NONE", which storedValueMissing rejects along with an
        // empty value and any other four-character value.
        if (storedValueMissing(count) || !GetParameter(1, kFieldSeparator, false, count)) {
            showStatus_(kFileError);
            return;
        }
        // When leadingInt16 gives nothing, an overflow error is raised; the catch below turns it,
        // like the subscript error, into one status line.
        const std::optional<int> n = leadingInt16(ParamResult);
        if (!n)
            throw platform::RuntimeError(platform::kOverflow);
        // The entries are numbered from 1: a negative count names no list.
        if (*n < 0)
            throw platform::RuntimeError(platform::kSubscriptOutOfRange);
        for (int k = 1; k <= *n; ++k) {
            const std::string value =
                ini.getString(kCommandListSection, commandEntryKey(k), kMissingValue);
            if (storedValueMissing(value) || !GetParameter(1, kFieldSeparator, false, value)) {
                showStatus_(kFileError);
                return;
            }
            // The entry is pushed with its description alone before the other fields are split. An
            // entry whose command or count cannot be taken therefore stays loaded, with the
            // missing fields empty.
            entries_.push_back({ParamResult, {}, {}});
            if (!GetParameter(2, kFieldSeparator, false, value)) {
                showStatus_(kInvalidParameter);
                return;
            }
            entries_.back().command = ParamResult;
            if (!GetParameter(3, kFieldSeparator, false, value)) {
                showStatus_(kInvalidParameter);
                return;
            }
            entries_.back().inCount = ParamResult;
        }
    } catch (...) {
        showStatus_(trappedLine("frmConfigMaint, DisplayList Error: ", " "));
    }
}

// Three checks run in order: all three fields typed, a command ProcessDataLine accepts, and a
// stored form that splits back into the same fields. Only the first failure is reported.
bool CommandListEditor::entryAccepted(const CommandListEntry& typed) {
    if (typed.description.empty() || typed.command.empty() || typed.inCount.empty()) {
        showStatus_(kMissingField);
        return false;
    }
    if (!ProcessDataLine(typed.command)) {
        showStatus_(kInvalidCommand);
        return false;
    }
    if (!entryReadsBack(typed)) {
        showStatus_(kChangedWhenStored);
        return false;
    }
    return true;
}

// Unlike the load, the whole value goes to leadingInt16 without being split at a comma. A negative
// count is refused like a missing one, so callers can use it as a size.
std::optional<int> CommandListEditor::storedCount(const platform::ProfileIni& ini) {
    const std::string value = ini.getString(kCommandListSection, kCommandCountKey, kMissingValue);
    const std::optional<int> count = storedValueMissing(value) ? std::nullopt : leadingInt16(value);
    if (!count || *count < 0) {
        showStatus_(kFileError);
        return std::nullopt;
    }
    return count;
}

// Example: the file says NumConfig=5 but loading stopped at a bad CA5 with 4 entries. A rewrite
// from entries_ would then drop an entry, so the edit is refused.
bool CommandListEditor::matchesLoaded(int count) {
    if (static_cast<size_t>(count) != entries_.size()) {
        showStatus_(kFileError);
        return false;
    }
    return true;
}

bool CommandListEditor::isEntry(int selected) const {
    return selected >= 0 && static_cast<size_t>(selected) < entries_.size();
}

// Key numbers start at 1, so element i is reported as CA(i+1). skipped counts from 0 because it is
// DeleteKey's selected row.
bool CommandListEditor::rewriteKeepsEntries(int skipped) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (static_cast<int>(i) != skipped && !entryReadsBack(entries_[i])) {
            showStatus_("Key " + commandEntryKey(static_cast<int>(i + 1)) + kChangedWhenRewritten);
            return false;
        }
    }
    return true;
}

// NumConfig is written first, then CA1 to CAn in order, so the result has no gaps; three entries
// give NumConfig=3, CA1, CA2, CA3.
bool CommandListEditor::rewrite(platform::ProfileIni& ini,
                                const std::vector<CommandListEntry>& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size() + 1);
    lines.push_back(std::string(kCommandCountKey) + "=" + std::to_string(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        lines.push_back(commandEntryKey(static_cast<int>(i + 1)) + "=" +
                        commandEntryValue(entries[i]));
    return ini.writeSection(kCommandListSection, lines);
}

// Reloading first puts any fault line from the load above the success message.
void CommandListEditor::reloaded(const std::string& message) {
    DisplayConfigurationList();
    showStatus_(message);
}

bool CommandListEditor::AppendKey(const CommandListEntry& typed) {
    try {
        if (!entryAccepted(typed))
            return false;
        // Append touches only the new key and NumConfig, so it needs no match with entries_.
        platform::ProfileIni ini(hostPath());
        const std::optional<int> count = storedCount(ini);
        if (!count)
            return false;
        // Example: NumConfig=98 gives the new key CA99; NumConfig=99 would give 100, which is
        // refused.
        const int number = *count + 1;
        if (number > kMaxCommandEntries) {
            showStatus_(kTooManyKeys);
            return false;
        }
        // The entry goes in before the count that makes it part of the list, so a failed second
        // write leaves the list as it was.
        if (!ini.writeString(kCommandListSection, commandEntryKey(number),
                             commandEntryValue(typed)) ||
            !ini.writeString(kCommandListSection, kCommandCountKey, std::to_string(number))) {
            showStatus_(kWriteError);
            return false;
        }
        reloaded("Key successfully appended");
        return true;
    } catch (...) {
        showStatus_(trappedLine("frmConfigMaint, AppendKey Error: ", " "));
        return false;
    }
}

bool CommandListEditor::InsertKey(int selected, const CommandListEntry& typed) {
    try {
        if (!entryAccepted(typed))
            return false;
        platform::ProfileIni ini(hostPath());
        const std::optional<int> count = storedCount(ini);
        if (!count || !matchesLoaded(*count))
            return false;
        if (*count + 1 > kMaxCommandEntries) {
            showStatus_(kTooManyKeys);
            return false;
        }
        // -1 checks every loaded entry, since all of them are written again.
        if (!rewriteKeepsEntries(-1))
            return false;
        std::vector<CommandListEntry> rebuilt = entries_;
        // Inserting at selected puts the new entry in front of it. With no valid selection, at is
        // size(), the end of the list.
        const size_t at = isEntry(selected) ? static_cast<size_t>(selected) : rebuilt.size();
        rebuilt.insert(rebuilt.begin() + static_cast<std::ptrdiff_t>(at), typed);
        // The edit is made on a copy, so entries_ stays as loaded when the write fails.
        if (!rewrite(ini, rebuilt)) {
            showStatus_(kFileError);
            return false;
        }
        reloaded("Key successfully Inserted");
        return true;
    } catch (...) {
        showStatus_(trappedLine("frmConfigMaint, InsertKey Error: ", " "));
        return false;
    }
}

bool CommandListEditor::ReplaceKey(int selected, const CommandListEntry& typed) {
    try {
        if (!entryAccepted(typed))
            return false;
        // Replace writes one key in place and leaves NumConfig alone, so it reads no count from
        // the file.
        if (!isEntry(selected)) {
            showStatus_(kNoKeySelected);
            return false;
        }
        // Row 0 is CA1. Because isEntry passed, this can exceed 99 only when more than 99 entries
        // were loaded.
        const int number = selected + 1;
        if (number > kMaxCommandEntries) {
            showStatus_(kTooManyKeys);
            return false;
        }
        platform::ProfileIni ini(hostPath());
        if (!ini.writeString(kCommandListSection, commandEntryKey(number),
                             commandEntryValue(typed))) {
            showStatus_(kWriteError);
            return false;
        }
        reloaded("Key successfully replaced");
        return true;
    } catch (...) {
        showStatus_(trappedLine("frmConfigMaint, ReplaceKey Error: ", " "));
        return false;
    }
}

bool CommandListEditor::DeleteKey(int selected) {
    try {
        platform::ProfileIni ini(hostPath());
        const std::optional<int> count = storedCount(ini);
        if (!count)
            return false;
        // A count below 2 refuses the delete, so this path never leaves the section without
        // entries.
        if (*count < 2) {
            showStatus_(kLastKey);
            return false;
        }
        if (!isEntry(selected)) {
            showStatus_(kNoKeySelected);
            return false;
        }
        if (!matchesLoaded(*count))
            return false;
        if (*count - 1 > kMaxCommandEntries) {
            showStatus_(kTooManyKeys);
            return false;
        }
        // The deleted entry is skipped because it is not written again.
        if (!rewriteKeepsEntries(selected))
            return false;
        std::vector<CommandListEntry> rebuilt = entries_;
        rebuilt.erase(rebuilt.begin() + selected);
        if (!rewrite(ini, rebuilt)) {
            showStatus_(kFileError);
            return false;
        }
        reloaded("Key successfully removed");
        return true;
    } catch (...) {
        showStatus_(trappedLine("frmConfigMaint, DeleteKey Error: ", " "));
        return false;
    }
}
