#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The tag listing of a TIFF's first directory, as the tag window shows it.

// The lines of the listing of the directory at the start of TiffBuffer: a heading, a line of two
// blanks, then one line per entry: name, the entry's 12 bytes in hex (tag, type, count and value
// in pairs), and the value text. Entries that do not lie whole in the buffer are not listed.
// Known tags are named; the value text is given for the sizes, strip fields and the MICR tag:
// a SHORT (type 3) from value bytes 0 and 1, a LONG (type 4) from all four, unsigned, two blanks
// for any other type; `micrText` instead for the MICR tag (65002) when MicrOffset is not 0.
std::vector<std::string> ListTags(const std::string& micrText);

// Reads the first directory of `fileName` (completed against the script running on `port`) and
// shows its listing in the tag window. True when shown; otherwise TiffErrText says why.
// Raises the run-time errors of reading the MICR text to the caller's trap.
bool ShowTags(int port, const std::string& fileName);
