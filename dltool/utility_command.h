#pragma once
#include <cstdint>
#include <string>

// "[UTI" lines: a keyword in characters 1 to 4 and a sub-word in characters 6 to 9, as written.
//   TIME INIT             restarts the main window's elapsed-time count
//   SETU RTXT/RHEX/DATY/DATN  received bytes shown as text, hex pairs, hex pairs in a short box,
//                         text again; SETU DTRF/DTRN are accepted (no modem lines on USB)
//   SETU FILO <name>      opens a capture file (name from character 11 on) that takes the
//                         received bytes (as text in text display, else as they came);
//                         SETU FILC closes it, SETU FILK <name> deletes the file
//   LOOP <n> / LOOP NEXT  repeats the lines between them n (1 to 9999) times; 16 loops may be open
//   RESP CLEA / RESP PRIN empties the response box / sends its text as a text line
//   STAT CLEA / STAT VIEW empties the status list / shows the response box's text there
// `fileNumber` is the command file being read; LOOP NEXT rewinds it to the line after its LOOP.
void ProcessUtilityCommand(const std::string& line, int16_t fileNumber);
