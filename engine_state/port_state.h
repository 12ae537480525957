#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The engine's state: everything a producer (the console's send, a script, a wait, a download,
// a utility command) hands to the engine pass, per port and program-wide. Main thread only.
//
// Ports are numbered 1 to 6. Per-port arrays keep an unused entry 0 so that the port number
// indexes them directly; every index is checked with isPortNumber first, or taken through the
// checked accessors portWork() and portRecord().
inline constexpr int kMaxPorts = 6;

inline bool isPortNumber(int port) { return port >= 1 && port <= kMaxPorts; }

template <typename T>
using PerPort = std::array<T, kMaxPorts + 1>;

// Most parent scripts a port keeps while nested script files run.
inline constexpr int kMaxParentScripts = 5;
// Nesting levels of LOOP and WHILE.
inline constexpr int kMaxLevels = 8;

// A script file that started a nested one, with what it needs to go on where it left off.
struct ParentScript {
    int FileNum = 0;          // its open file
    std::string ScriptFile;   // its path
    int64_t LineNumber = 0;   // lines read from it so far
    int16_t SectionCode = 0;  // the section its next line belongs to
};

// The script record of a port. Tick values are clock milliseconds (platform::Clock::nowMs).
struct ScriptRecord {
    std::string ScriptFile;   // path of the running script file, as it was given to run
    int ScriptFileNum = 0;    // its open file; 0 = none
    std::array<ParentScript, kMaxParentScripts> FileNumStack{};  // parents of nested files
    int16_t FileNumDepth = 0; // entries of FileNumStack in use
    int64_t LineNumber = 0;   // lines read so far from the running file
    std::array<bool, kMaxLevels> LevelFlag{};         // per level: its WHILE body is skipped
    int64_t SkippedWhiles = 0;                        // WHILE lines passed in skip mode
    std::array<int64_t, kMaxLevels> LevelStartLine{}; // per level: line of its LOOP or WHILE
    std::array<int, kMaxLevels> LevelFileNum{};       // per level: the open file that line is in
    int16_t Level = 0;                                // LOOP/WHILE levels in use
    std::array<int32_t, kMaxLevels> LoopCount{};      // per level: LOOP passes still to run
    int16_t NestMark = 0;
    int16_t NestMarkSave = 0;
    bool ScriptOpen = false;  // the script file is open
    bool CancelMark = false;  // set by the console's Cancel
    bool TimedOutMark = false; // set when a receive time-out ended a read
    // The first failure the script went on past (a wait its receive time-out ended, a capture
    // file it could not open), with the file and line: the reason its run fails with at its
    // end. "" for none.
    std::string PassedFailure;
    int64_t DelayDeadline = 0;  // when the running delay ends
    std::string RecvText;       // received text of the current response, in display form
    bool CaptureOn = false;     // received data goes to the capture file
    bool TimedRecvOn = false;   // the timing figures follow received blocks (LastDataTick)
    bool HeaderPending = false; // the next received bytes form an image header
    std::string CaptureText;    // received text still to be written to the capture file
    int CaptureFileNum = 0;     // the open capture file
    std::string CaptureFileName; // its path, as it was opened
    int64_t RecvCount = 0;      // bytes received for the current response
    int32_t ExpectCount = 0;    // bytes expected for the current response
    int32_t WriteInCount = 0;   // block count for the preset reads
    bool FirstDataPending = false;  // nothing came since the read was armed: no time-out yet
    int64_t TimerStart = 0;
    int64_t FirstDataTick = 0;
    int64_t LastDataTick = 0;
    int64_t RecvTimeoutMs = 0;
    int64_t RecvDeadline = 0;   // past it the engine declares "Time out"
    bool SkipMode = false;      // lines are skipped after a false IF or WHILE
    bool LineEndedSkip = false; // the line being run was read in skip mode and ended it
};

// The queue flags, counts and buffer through which work reaches one port, and what runs there.
struct PortWorkEntry {
    bool ScriptActive = false;      // a script runs; the idle engine calls RunScript again
    bool FileDlActive = false;      // a logo, bitmap or plain-file download runs
    bool FlashDlActive = false;     // a flash download runs
    bool BootDlActive = false;      // a boot download runs
    bool ImageDlActive = false;     // an image-bank download runs
    bool ConfigReadPending = false; // the idle port's received configuration is to be read out
    bool WritePending = false;      // SendBuffer holds bytes to write
    bool WriteOutstanding = false;  // a write the engine started may still end in a failure
    bool ReadArmPending = false;    // a read is to be started with the three counts below
    bool ReadActive = false;        // a read runs: the engine polls it
    bool TimedReadOn = false;       // a receive time-out is armed (RecvDeadline)
    bool DelayPending = false;      // a script delay runs (DelayDeadline)
    bool PortStopFlag = false;      // stop the port's script, transfer or read
    std::string StopReason;         // the failure that set PortStopFlag; empty for a plain stop
    bool RunEndsWithRestart = false; // auto mode: the run ends when the link's restart has ended
    bool StatusCheckPending = false; // judge the reply when the read ends
    int32_t ReadWantCount = 0;      // bytes to wait for
    int32_t ReadBlockCount = 0;     // bytes per block
    int32_t ReadMode = 0;           // read stop code
    int64_t ReplyDeadline = 0;      // auto mode: a read that gets nothing past it times out
    std::string SendBuffer;
    int16_t SectionCode = 0;        // section of the current script line

    bool RecvHexMode = false;       // received data is shown in hex and captured as raw bytes
    int16_t ReplyByte = 0;          // the last byte received (what a download step judges)

    // A sized block read: every ReadBlockCount bytes received are answered with 06.
    bool BlockReadReq = false;      // requested: it starts once an image header is complete
    bool BlockReadOn = false;       // running
    int64_t BlockReadCount = 0;     // bytes received since the last acknowledgement
    std::string ImageHeader;        // the image header bytes collected so far

    // Second-port mode of the script that runs here: its wait lines and some utility lines act
    // on port SecondPortIndex.
    bool SecondPortOn = false;
    int16_t SecondPortIndex = 0;    // 0 = none
    // TcpAddr as it was before a wait for an image from a TCP client replaced it, until it is
    // put back.
    std::optional<std::string> SavedTcpAddr;

    // Stops the port's work for `reason`. A port already stopped keeps the reason it was stopped
    // for: a follow-up failure is not the cause.
    void stop(const std::string& reason) {
        if (!PortStopFlag)
            StopReason = reason;
        PortStopFlag = true;
    }

    // Busy for the console and the port manager: a script or a file, flash or boot download
    // runs. An image-bank download does not count.
    bool busy() const { return ScriptActive || FileDlActive || FlashDlActive || BootDlActive; }

    // Work that the engine still has to look after: a write, a read, a running transfer, script,
    // delay, receive time-out or read-out.
    bool hasWork() const {
        return WritePending || ReadArmPending || ReadActive || FileDlActive || FlashDlActive ||
               BootDlActive || ImageDlActive || ScriptActive || DelayPending || TimedReadOn ||
               ConfigReadPending;
    }
};

inline PerPort<ScriptRecord> PortRecord{};
inline PerPort<PortWorkEntry> PortWork{};

// The entries of `port`; a number outside 1 to 6 raises run-time error 9 (Subscript out of range).
ScriptRecord& portRecord(int port);
PortWorkEntry& portWork(int port);

// Whether port 1 to 6 is busy (PortWorkEntry::busy); run-time error 9 for any other number.
bool PortIsBusy(int port);

// Program-wide values through which the steps of waits, status lines and downloads hand their
// result to whoever queues it.
inline bool EngineRunFlag = false;   // the engine loop runs while it is set
inline int32_t YieldDivider = 10;    // engine passes between two yields; below 1: every pass
inline std::string WaitOutputBytes;  // bytes the last step wants sent next
inline int32_t ExpectedCount = 0;    // length of the reply it expects; 0 = none
inline int32_t WaitBlockCount = 0;   // block count for that reply
inline int32_t WaitReadMode = 0;     // stop code for the reply of a wait or status line
inline int32_t ReadStopMode = 0;     // stop code for the reply of a download step
inline bool ReadTraceOn = false;     // show the block in which an image header completes

// Puts every entry and value above back to its program-start value.
void resetEngineState();

// Queues `bytes` to be written on the port. Both raise run-time error 9 for a port outside 1 to 6,
// for the caller's error trap.
void QueueWrite(int port, const std::string& bytes);
// Queues a read of `want` bytes in blocks of `block` with stop code `mode`, for the engine to
// arm once the queued write is out and to poll afterwards.
void QueueReply(int port, int32_t want, int32_t block, int32_t mode);

// What the engine clears on every port when it starts: the queue flags, the script and
// download flags (not the image-bank one), the wanted count and the send buffer.
void ClearEngineQueues();
