#pragma once
#include <cstdint>
#include <string>

// Handlers of the command-file sections that wait, expect, set the baud rate and start
// binary-build mode, and the fixed wait every part of the download tool uses. Each handler traps
// its own errors: it shows the error, then its own text, and sets Abort.

// Waits `value` tenths of a second ("08" is 800 ms), yielding; ends early on Abort. Restarts the
// main window's elapsed-time count first.
void DelayCommand(const std::string& value);

// Waits `ms` milliseconds, yielding to the window system and posted work; false when Abort
// ended the pause (at once when it was already set).
bool PauseUnlessAborted(int64_t ms);

// "[EXP": the hex pairs the next "[STA" line compares the reply against.
void ExpectCommand(const std::string& line);

// "[STA": "ON" or "OFF" (any case), then the hex pairs to send. Sends them and waits for as many
// reply bytes as StatusExpected holds pairs; with ON the reply must equal StatusExpected. Any
// other first word stops the run without a message.
void WaitForStatus(const std::string& line);

// "[GET": sends the request (hex pairs or quoted text) and collects the reply until the printer
// has been silent for a second.
void WaitDataCommand(const std::string& line);

// "[WAI": "RCVC" and the hex pairs to send: sends them and waits for one reply byte.
// "RCVT", the reply count (0 to 255), then the hex pairs: sends them (not the count) and waits
// for that many bytes. "DSRT" and other words are not supported on USB and only show a line.
// The keyword is compared as written.
void WaitCommand(const std::string& line);

// Switches the printer to `baud` ("RESTORE": the configured BaudRate) with
// 1B 5B 7D 1F 02 00 <code> 00 00 00 00 1D FF, waits half a second and switches the setup
// window's serial connection off. An unknown baud rate sends nothing.
void SetPrinterBaud(const std::string& baud);

// The code of a baud rate text: table 1 gives 0 ("115200") to 4 ("9600"), any other table the
// printer's own code, 7 ("115200") to 3 ("9600"). An unknown text shows "Invalid baud rate
// specified", sets Abort and gives 0.
int16_t GetBaudCode(int16_t table, const std::string& baud);

// "[SAV": starts binary-build mode, writing its records to the file the line names (an existing
// file of that name is replaced; a device is written in place; a folder or another special file
// stops the run, see MakeWayForNewFile).
void OpenSaveFile(const std::string& line);
