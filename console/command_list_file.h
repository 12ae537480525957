#pragma once
#include <string>

// Command-list files: ini files of stored printer commands, shown in the console's command frame
// and kept up to date by the command-list editor.
//
//   [Configure]
//   NumConfig=2
//   CA1=Reset printer, 1B 40, 0
//   CA2=Paper status, 10 04 04, 1
//
// An entry holds a description, a command (hex byte pairs separated by blanks, or quoted text, as
// the console's line converter reads it) and the number of reply bytes to wait for after sending
// it. Its fields are split at commas by the parameter splitter: leading blanks are dropped,
// quoted text stays whole and a missing field is empty. Values are read through the 150-character
// ini buffer with the default "NONE".

struct CommandListEntry {
    std::string description;
    std::string command;
    std::string inCount;

    bool operator==(const CommandListEntry&) const = default;
};

inline constexpr const char* kCommandListSection = "Configure";
inline constexpr const char* kCommandCountKey = "NumConfig";
inline constexpr const char* kMissingValue = "NONE";

// Entry numbers and NumConfig are written with two digits at most.
inline constexpr int kMaxCommandEntries = 99;

// The key of entry `number`: "CA" followed by the number in decimal ("CA1", "CA12").
std::string commandEntryKey(int number);

// The stored form of an entry: its three fields joined by ", ".
std::string commandEntryValue(const CommandListEntry& entry);

// A value read with the default "NONE" counts as missing when it has 0 characters or exactly 4
// (the length of the default, so any four-character value counts as missing too).
bool storedValueMissing(const std::string& value);


// Whether an entry written with commandEntryValue comes back with the same three fields: a comma
// or quote mark that would split a field differently, or an entry longer than the ini buffer
// holds, would store another entry than the one given. Leading blanks of a field and trailing
// blanks of the count are dropped on reading, so they make no difference.
bool entryReadsBack(const CommandListEntry& entry);
