#pragma once
#include <functional>
#include <string>
#include <vector>

#include "console_line/console_line_writer.h"

// Command-list files: stored printer commands with a description and the number of reply bytes
// to wait for. Section [Configure]:
//   NumConfig = n
//   CA1 ... CAn = Description,Command,Count
// Command is hex byte pairs or quoted text, as the console's send path takes it; Count is kept as
// text. Fields follow GetParameter's comma rules; fields missing at the end of a line are empty.

struct CommandRecord {
    std::string Command;
    std::string InCount;
};

// The descriptions for the command list box and, at the same places, their records.
struct CommandList {
    std::vector<std::string> Descriptions;
    std::vector<CommandRecord> CommandTable;
};

// Reads a command-list file. Every fault is one line on `show` (the console, or the KW page that
// reads the list) and ends the reading; the lines read before it stay. A count of 0 gives an empty
// list; a count that is negative or not a number is a fault.
CommandList ReadCommandList(const std::string& file,
                            const std::function<void(const std::string&)>& show = DisplayLine);
