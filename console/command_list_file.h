#pragma once
#include <string>
#include <vector>

#include "console/kw_console.h"

// The command-list file in use: the one of the printer entry last performed in the console.
extern std::string ConfigListFile;

// One stored command: hex pairs or quoted text as the console's send takes them, and the number
// of reply bytes to wait for.
struct ConfigCommand {
    std::string Command;
    std::string InCount;
};

// The commands of a command-list file, an ini file whose [Configure] section holds
// NumConfig = n and CA1 .. CAn = description,command,count.
class CommandListFile {
public:
    // Empties the list and reads `file` (a stored path). A fault in the file ends the reading with
    // one line on `show`; what was read before it stays. False after a fault. Run-time errors
    // (a count beyond 16 bits) are left to the caller's trap, with what was read so far kept.
    bool Read(const std::string& file, const PageLine& show);

    // The descriptions in file order.
    std::vector<std::string> Descriptions;
    // Entry i + 1 at index i; once the count is read there are n entries, those not read empty.
    std::vector<ConfigCommand> Commands;
};
