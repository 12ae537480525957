#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The console's send operations: what the main window does when the user sends a command or a
// file, cancels, or resets a printer. They never talk to a port themselves: they check that the
// port may take work, fill the engine's per-port entries (or start a script or a download there)
// and wake the engine, which does the writing and reading on its next passes. Every refusal and
// error is a console line. Main thread only.

// Set by the command box when the user picks from it or types into it: the next command sent
// from the command frame goes into the history.
extern bool CmdFromHistory;

// What the console window shows when its send runs.
struct SendInputs {
    int port = 0;                    // the selected port, 0 when none is selected
    bool commandFrameActive = false; // the command frame is the active one
    bool scriptFrameShown = false;   // the script frame is shown
    std::string command;             // the command box
    std::string countText;           // the response count box
    std::string fileName;            // the file name box
};

// A command that was queued from the command frame, as the history keeps it.
struct SentCommand {
    std::string command; // without its comment and trailing blanks
    int32_t count = 0;   // the response count
};

// The console's send: the command of the command frame (hex pairs or quoted text, with a reply
// of `count` bytes read when it is not 0), or else the file by its extension: TXT and BRX run as
// scripts, LGO and BMP as file downloads, BIN as a flash download, PBT and PBF as boot downloads,
// IB1 and IB2 as image-bank downloads, and an INI file in the script frame is read by CommonINI.
// Returns the command when one was queued from the command frame.
std::optional<SentCommand> Send(const SendInputs& inputs);

// Reads a typed ini file sent from the script frame and acts on its type.
void CommonINI(const std::string& file);

// What the last typed ini file sent came to, and in words what it did or why it did nothing
// (the line the console showed for a refusal).
struct IniSent {
    enum Outcome { Refused, PrinterPanel, PrinterReadOut, StoredReadOut };
    Outcome outcome = Refused;
    std::string what = "the file was not read";
};
const IniSent& LastIniSent();

// The response count: the decimal digits at the start of the text (after blanks), 0 when there
// are none. More than a 32-bit count raises run-time error 6 (Overflow).
int32_t ResponseCount(const std::string& text);

// Cancel: stops the script, transfers and reads of every port and closes their capture files.
void CancelAllPorts();

// Reset Printer: queues the reset command on a ready port and arms its link watchdog.
void ResetSelectedPrinter(int port);

// The direct-input line: its bytes (hex pairs or quoted text) are queued on the selected port, which
// only has to be on; no read is armed, so a reply shows as data that nobody asked for.
void SendDirectInput(int port, const std::string& text);

// Poll Device: has the object of an idle port that is on poll its device for one byte of input.
void PollSelectedDevice(int port);
