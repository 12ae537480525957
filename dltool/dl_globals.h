#pragma once
#include <array>
#include <cstdint>
#include <string>

// The download tool's shared state: every setting, flag and run-state value that more than one of
// its windows or modules touches. All of it belongs to the main thread; the USB reader thread
// never touches it (its data arrives through the port object's members), so nothing here is
// locked.
//
// Everything starts as 0, "" or false when the program starts unless a default is given below.
// SetDefaultConfiguration (setup_defaults.h) sets the configured defaults at the start of the
// main window's load; the configuration files, the registry fall-backs and the command line then
// overwrite them.
//
// The port manager's own globals serve the download tool as well: PortErrText
// (portmgr/port_table.h) holds the text of the last failed port operation, and PortCollection
// (portmgr/port_collection.h) the one USB port object, keyed by the first six characters of
// PortSetting. The window references are in dl_windows.h.

// ---- Port and connection settings ----
extern std::string PortSetting;     // the one port line, "USB, PRINTER CLASS, ON"; last field ON/OFF
extern std::string PortStateText;   // ON/OFF word of a serial line of a configuration file
extern bool PortOn;                 // serial connection of the setup window switched on
extern std::string BaudRate;        // "9600", "19200", "38400", "57600" or "115200"
extern std::string FlowControl;     // "DTR" or "XON/XOFF"
extern std::string ConnectionMode;  // "DIRECT" (own USB port) or "OPOS"
extern bool UseOwnPortSettings;     // the setup window's serial settings go to the OPOS settings
extern bool FilterDriverFound;      // the maker's filter driver is installed and bound
// The port has opened on the printer since the program started: a printer lost after that is a
// device error of the step that meets it, not a missing port.
extern bool PrinterReached;

// ---- Identity, files and folders ----
extern std::string DownloadID;      // "IdAll": written into every status record and data-file line
extern std::string ConfigFileName;  // a further configuration file (key CONFIGURATION)
extern std::string CommandFileName; // command file of automatic mode
extern std::string FilePath;        // folder of key PATH, always ending in "\"
extern std::string DeleteAfterRun;  // "True" or "False": delete a command file that ran cleanly
extern std::string StatusFile;      // program folder & "\DLStatus.txt"
extern bool StatusRecordOn;         // status records are written
extern bool ManualMode;             // manual mode; false = automatic mode
extern std::string PrinterModel;    // printer model name
extern std::string CompanyName;     // "VRN"
extern std::string ScriptDir;       // folder of command files (program folder)
extern std::string LogoDir;         // folder of logo and graphics files (program folder)
extern std::string FlashDir;        // folder of flash files (program folder)
extern std::string BootDir;         // folder of boot files (program folder)
extern std::string DataFile;        // the data file that [GET lines update
extern std::string ActivePath;      // folder completing the names of nested command files
extern std::string ActiveDrive;     // drive used with ActivePath
extern std::string RootDrive;       // drive letter of the local configuration file ("c" when empty)
extern std::string PreFile;         // command file run before the file in automatic mode
extern std::string PostFile;        // command file run after the file in automatic mode
extern std::string ForeignDrive;    // drive of nested command files whose names carry none
extern int16_t OpenRetries;         // attempts of OpenFile on a file that will not open (3)
extern bool ApostropheOn;           // an apostrophe in a command-file line is data, not a comment
extern bool SkipLocal;              // the local configuration file is not read
extern bool QovaFileOpen;           // the key QOVA opened a save file (a second request is refused)

// Stored commands of the configuration files' [UTI sections. Row r holds the (r+1)-th data line
// of the section, so the first command sits in row 0.
struct CommandTableRow {
    std::string description; // shown in the command list
    std::string command;     // hex pairs or quoted text
    std::string count;       // expected response count, as written
};
inline constexpr int kCommandTableRows = 99;
extern std::array<CommandTableRow, kCommandTableRows> CommandTable;

// ---- Run state of a send or a command file ----
extern bool Abort;                 // stop the running send, download or command file
extern bool ResetEndedRun;         // a printer reset ended the command file: it stops, not failed
extern bool PortBusy;              // a send is running
extern int16_t DownloadMode;       // 1 Script, 2 Logo, 3 Download
extern bool FileActive;            // a command file or download file is open and running
extern std::string ScriptFile;     // full name of the command file being read
extern int16_t ScriptFileNum;      // file number of the open command file

// The enclosing command files while a nested one runs: at most five wait under the one being read.
inline constexpr int kScriptStackSize = 6;
extern std::array<int16_t, kScriptStackSize> ScriptFileStack;
extern std::array<std::string, kScriptStackSize> ScriptNameStack;
extern int16_t ScriptDepth;

// Line being run in the current command file. Line numbers are wide enough for any file.
extern int64_t ScriptLine;

// LOOP/NEXT nesting: per level the line to return to, the number of the command file that holds
// it, and the remaining count; 16 levels.
inline constexpr int kLoopLevels = 16;
extern int16_t LoopLevel;
extern std::array<int64_t, kLoopLevels> LoopLine;
extern std::array<int16_t, kLoopLevels> LoopFile;
extern std::array<int16_t, kLoopLevels> LoopCount;

extern int16_t SectionType;        // id of the header in force
extern int16_t PrevSectionType;    // id saved while a nested file runs
extern bool ScriptPathSet;         // the first command file of the send fixed ScriptPath
extern std::string ScriptPath;
extern int16_t SaveFileNum;        // file number of the save file; 999 when its open failed
extern bool SaveFileOpen;          // binary-build mode is on
extern std::string SaveFileName;   // its name as "[SAV" gave it
extern bool CaptureOn;             // a capture file opened by FILO is open
extern int16_t CaptureFileNum;     // its file number (its own: the save file may be open as well)
extern std::string CaptureFileName; // its name as FILO gave it
extern std::string CaptureText;    // text still to be written to the capture file

// Result code of a failed run's status record (a clean run writes kResultOk instead).
inline constexpr int16_t kResultOk = 1;
inline constexpr int16_t kResultStatusMismatch = 2;
inline constexpr int16_t kResultTimeout = 3;
inline constexpr int16_t kResultOther = 4;
extern int16_t ErrorKind;

// Hints for the "Please Check:" part of the status record.
inline constexpr int kMaxHints = 50;
extern int16_t HintCount;
extern std::array<std::string, kMaxHints> HintText;

extern std::string StatusExpected; // response text a [EXP line expects
extern std::string StatusReceived; // response text collected so far
extern std::string SendData;       // bytes of the last data line or block handed to the port

// A [GET data wait: every received character moves the deadline to now + period. Deadlines are
// platform::Clock milliseconds (64-bit).
extern bool DataWaitOn;
extern int32_t DataWaitPeriod;
extern int64_t DataWaitDeadline;

extern int32_t TimeoutPeriod;      // time-out of every response wait, ms (25000)
extern int64_t TimeoutDeadline;    // platform::Clock milliseconds at which the running wait times out
extern bool TimeoutActive;         // the time-out test of the main window's timer is on

// ---- Receive and wait state ----
inline constexpr int16_t kReceiveCollectText = 10;
extern int16_t ReceiveState;       // 10 collect response text; 2 to 5 the flash reply steps
extern uint8_t ReplyByte;          // last reply byte kept in the flash states
extern uint8_t WantCount;          // bytes the running wait asks for (1)
extern bool ResponsePending;       // a response wait is armed
extern bool ResponseDone;          // the awaited response has arrived
extern bool FlashReplyWait;        // a flash step waits for its reply
extern int16_t FlashState;         // step of the flash reply handling (4)
extern int16_t DisplayMode;        // 1 text, 2 hex pairs, 3 hex pairs emptied past 29 characters (2)
extern std::string ResponseLine;   // printable form of the received bytes in display mode 3
extern std::string ResponseText;   // the text of the response box txtResponse (response_box.h)

// ---- Graphics, boot and flash download state ----
extern int32_t GfxFileSize;
extern int32_t GfxBlockSize;
extern uint8_t SectorCount;
extern uint8_t SectorNow;
extern int32_t FlashAddress;

// Puts every value above back to its program-start value.
void resetDownloadToolState();
