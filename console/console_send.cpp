/*
 * Turns the console's inputs into work on the engine's per-port entries. Send resets the port and
 * then hands off either to sendCommand, which parses the command box, or to sendFile, which picks
 * an action by the file's last three letters. Parsing and download steps leave their results in
 * shared globals: ParamResult, ParseErrText, WaitOutputBytes, ExpectedCount and ReadStopMode. Each
 * is read right after the call that sets it. CommonINI keeps the outcome of the last typed ini
 * file, and most paths end by waking the engine.
 */
#include "console/console_send.h"

#include <limits>

#include "console/console_procedures.h"
#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "platform/dispatcher.h"
#include "platform/paths.h"
#include "platform/profile_ini.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_line.h"
#include "portmgr/port_switching.h"
#include "portmgr/port_table.h"
#include "ports/port_interface.h"
#include "script/engine_procedures.h"
#include "script/file_procedures.h"
#include "script/line_converters.h"
#include "script/parameter_splitter.h"
#include "script/script_support.h"
#include "script/trapped_line.h"

bool CmdFromHistory = false;

namespace {

// Prefixed to the first bytes of a BMP download.
const char kEscape = '\x1b';

// Returns the last n characters in upper case, or the whole text when it is shorter. With n = 3,
// "logo.bmp" gives "BMP", so extension matching ignores case.
std::string lastChars(const std::string& text, size_t n) {
    return platform::upperAscii(text.size() > n ? text.substr(text.size() - n) : text);
}

// The engine does the port work: it is told that there is some.
void wakeEngine() { platform::dispatcher().wake(); }

// The resets every send makes on its port before it queues new work.
void commonReset(int port) {
    PortWorkEntry& work = portWork(port);
    ScriptRecord& record = portRecord(port);
    work.TimedReadOn = false;
    work.ReadActive = false;
    record.TimedRecvOn = false;
    record.Level = 0;
}

// The count is parsed first, so an overflowing count throws to Send's catch before the command is
// looked at. A count text of "12abc" gives 12. The parsed bytes are taken from ParamResult. The
// command returned is the text as CheckComment and ProcessDataLine left it.
std::optional<SentCommand> sendCommand(const SendInputs& inputs) {
    const int port = inputs.port;
    std::string command = inputs.command;
    const int32_t count = ResponseCount(inputs.countText);
    if (command.empty()) {
        DisplayLine("Please Select Command to Send");
        return std::nullopt;
    }
    if (!CheckComment(false, command) || !ProcessDataLine(command)) {
        DisplayLine(ParseErrText);
        return std::nullopt;
    }
    PortWorkEntry& work = portWork(port);
    work.PortStopFlag = false;
    work.ReadArmPending = false;
    work.ReadActive = false;
    work.SendBuffer = ParamResult;
    work.WritePending = true;
    work.ReadWantCount = count;
    work.ReadBlockCount = count;
    // A count of 0 arms no read: the bytes are written and any reply arrives unrequested.
    if (count != 0) {
        work.ReadArmPending = true;
        work.ReadMode = STOP_R_NUM;
    }
    return SentCommand{command, count};
}

// Starts a download procedure; on success its first bytes (after `lead`) are queued and the
// port's `active` flag is set. False when the procedure is not installed or refused to start.
bool startDownload(int port, const std::function<bool()>& start, bool installed,
                   const char* notAvailableLine, const char* failureLine, bool& active,
                   const std::string& lead = {}) {
    // The start procedure fills WaitOutputBytes with the first bytes to write; nothing is queued
    // when it is missing or fails.
    if (!installed) {
        notAvailable(port, notAvailableLine);
        return false;
    }
    if (!start()) {
        DisplayLine(failureLine);
        return false;
    }
    PortWorkEntry& work = portWork(port);
    work.SendBuffer = lead + WaitOutputBytes;
    // A first step that leaves nothing to send has ended the download (an empty file): there
    // is no next step to run.
    active = !WaitOutputBytes.empty();
    // With a lead byte and an empty first step, the buffer still holds the lead, so that byte is
    // written even though the download is not marked active.
    work.WritePending = !work.SendBuffer.empty();
    return true;
}

void sendFile(int port, const std::string& name) {
    if (name.empty()) {
        DisplayLine("Please Select File to Send");
        return;
    }
    const std::string ext = lastChars(name, 3);
    // An ini file may arrive with port 0, which has no entry to reset.
    if (isPortNumber(port)) {
        PortWorkEntry& work = portWork(port);
        ScriptRecord& record = portRecord(port);
        work.BlockReadOn = false;
        work.BlockReadCount = 0;
        work.SecondPortOn = false;
        work.TimedReadOn = false;
        work.PortStopFlag = false;
        work.ReadMode = STOP_R;
        record.RecvText.clear();
        record.WriteInCount = 0;
    }
    // The ini file is handled before any engine procedure is looked up.
    if (ext == "INI") {
        CommonINI(name);
        return;
    }
    const EngineProcedures& procedures = engineProcedures();
    // Any extension matched by no branch here queues nothing and shows no line.
    if (ext == "TXT" || ext == "BRX") {
        PortWorkEntry& work = portWork(port);
        if (!procedures.RunScript) {
            notAvailable(port, kScriptNotAvailable);
            return;
        }
        // The port is marked busy with a script before the script procedure runs.
        work.ScriptActive = true;
        procedures.RunScript(port, false, name);
    } else if (ext == "LGO" || ext == "BMP") {
        const bool bitmap = ext == "BMP";
        startDownload(
            port, [&] { return procedures.DownloadFile(port, false, "", name); },
            static_cast<bool>(procedures.DownloadFile), kFileDownloadNotAvailable,
            bitmap ? "BMP download Error" : "Logo download Error", portWork(port).FileDlActive,
            bitmap ? std::string(1, kEscape) : std::string());
    } else if (ext == "BIN") {
        PortWorkEntry& work = portWork(port);
        if (!procedures.FlashDownload) {
            notAvailable(port, kFlashDownloadNotAvailable);
            return;
        }
        if (!procedures.FlashDownload(port, false, name)) {
            DisplayLine("Flash download Error");
            return;
        }
        work.SendBuffer = WaitOutputBytes;
        // FlashDownload sets ExpectedCount and ReadStopMode. A reply read is armed only when a
        // count was set. Unlike startDownload, the write is queued even when the buffer is empty.
        if (ExpectedCount != 0) {
            work.ReadWantCount = ExpectedCount;
            work.ReadMode = ReadStopMode;
            work.ReadArmPending = true;
            work.StatusCheckPending = false;
        }
        work.FlashDlActive = true;
        work.WritePending = true;
    } else if (ext == "PBT" || ext == "PBF") {
        startDownload(
            port, [&] { return procedures.BootDownload(port, false, name); },
            static_cast<bool>(procedures.BootDownload), kBootDownloadNotAvailable,
            "Boot download Error", portWork(port).BootDlActive);
    } else if (ext == "IB1" || ext == "IB2") {
        startDownload(
            port, [&] { return procedures.ImagerBankDownload(port, false, name); },
            static_cast<bool>(procedures.ImagerBankDownload), kImageDownloadNotAvailable,
            "Boot download Error", portWork(port).ImageDlActive);
    }
}

// The value of an ini key, or nothing when it reads as the default "NONE".
std::optional<std::string> iniValue(const platform::ProfileIni& ini, const char* key) {
    // Reads the QZTYPE section. The comparison is case-sensitive: "NONE" counts as absent, but
    // "none" and "NONEX" are returned as values.
    const std::string value = ini.getString("QZTYPE", key, "NONE");
    if (value.size() < 5 && value.substr(0, 4) == "NONE")
        return std::nullopt;
    return value;
}

} // namespace

int32_t ResponseCount(const std::string& text) {
    // Text that is empty or all blanks gives npos, so the loop never runs and 0 is returned. For "
    // 42 x" the digits 4 and 2 give 42.
    size_t i = text.find_first_not_of(' ');
    int64_t count = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        count = count * 10 + (text[i] - '0');
        // The check runs after every digit, so the 64-bit total never grows past the 32-bit
        // maximum times 10 plus 9. "2147483648" throws on its last digit.
        if (count > std::numeric_limits<int32_t>::max())
            throw platform::RuntimeError(platform::kOverflow);
    }
    return static_cast<int32_t>(count);
}

std::optional<SentCommand> Send(const SendInputs& inputs) {
    try {
        const int port = inputs.port;
        // Only an ini file sent from the script frame skips the ready check, since CommonINI needs
        // no port.
        const bool iniFromScriptFrame =
            inputs.scriptFrameShown && lastChars(inputs.fileName, 4) == ".INI";
        if (!iniFromScriptFrame && !PortReady(port)) {
            DisplayLine(PortErrText);
            return std::nullopt;
        }
        // An ini file may be read with no port selected: there is then no port to reset.
        if (isPortNumber(port))
            commonReset(port);
        YieldDivider = 10;
        std::optional<SentCommand> sent;
        if (inputs.commandFrameActive)
            sent = sendCommand(inputs);
        else
            sendFile(port, inputs.fileName);
        // The engine is woken even when nothing was queued, and the catch wakes it too, so work
        // queued before a throw is still processed.
        wakeEngine();
        return sent;
    } catch (...) {
        DisplayLine(trappedLine("frmMain, Send Error: ", ": "));
        wakeEngine();
        return std::nullopt;
    }
}

namespace {

// Reset at the start of each CommonINI call and left at the outcome of the most recent one.
IniSent lastIniSent;

// Shows `line` as the reason the ini file opened nothing.
void refuseIni(const std::string& line) {
    DisplayLine(line);
    lastIniSent = {IniSent::Refused, line};
}

} // namespace

const IniSent& LastIniSent() { return lastIniSent; }

void CommonINI(const std::string& file) {
    lastIniSent = {};
    try {
        const platform::ProfileIni ini(platform::Paths::toHost(file));
        const std::optional<std::string> type = iniValue(ini, "QZ");
        if (!type) {
            refuseIni("Invalid configuration file");
            return;
        }
        const std::string upper = platform::upperAscii(*type);
        const ConsoleProcedures& procedures = consoleProcedures();
        if (upper == "PTRLOAD") {
            if (!procedures.LoadPrinters) {
                refuseIni(kPrinterPanelNotAvailable);
                return;
            }
            // The outcome is recorded before the procedure runs; if the procedure throws, the
            // catch replaces it with a refusal.
            lastIniSent = {IniSent::PrinterPanel, "it loads a printer panel"};
            procedures.LoadPrinters(file);
        } else if (upper == "NVRAM" || upper == "NVRDIR") {
            std::string qzFile;
            if (upper == "NVRDIR") {
                const std::optional<std::string> named = iniValue(ini, "QZFILE");
                if (!named) {
                    refuseIni("Error in NVR configuration file");
                    return;
                }
                qzFile = *named;
                // qzFile is completed against the ini file's own path, and the read-out receives
                // it as GetCompletePath left it.
                if (!GetCompletePath(qzFile, file)) {
                    refuseIni(FileErrText);
                    return;
                }
            }
            if (!procedures.PrintConfig) {
                refuseIni(kConfigReadOutNotAvailable);
                return;
            }
            // An empty qzFile (the NVRAM type) means the read-out reads the printer itself.
            if (qzFile.empty())
                lastIniSent = {IniSent::PrinterReadOut, "its read-out of the printer waits for Get Configuration"};
            else
                lastIniSent = {IniSent::StoredReadOut, "it opens the read-out of " + qzFile};
            procedures.PrintConfig(file, qzFile);
        } else {
            refuseIni("This INI file type not appropriate here");
        }
    } catch (...) {
        refuseIni(trappedLine("frmMain, CommonINI Error: ", ": "));
    }
}

void CancelAllPorts() {
    try {
        // Every port from 1 to kMaxPorts is cancelled, not only the selected one.
        for (int port = 1; port <= kMaxPorts; ++port) {
            PortWorkEntry& work = portWork(port);
            ScriptRecord& record = portRecord(port);
            work.stop("Operator requested cancel");
            work.BlockReadReq = false;
            work.BlockReadOn = false;
            work.TimedReadOn = false;
            work.ReadActive = false;
            record.CancelMark = true;
            if (record.CaptureOn)
                CloseFile(record.CaptureFileNum);
            record.CaptureOn = false;
            record.TimedRecvOn = false;
            record.HeaderPending = false;
            record.ExpectCount = 1;
            record.RecvCount = 1;
            // The port object's own read ends as well: a reader still waiting for a count the
            // printer never sends would keep the port from being switched off.
            if (!PortCollection.keyAt(port).empty())
                PortCollection.item(port)->CancelRead();
        }
    } catch (...) {
        // Cancel is the way out of any busy state: it never reports.
    }
    wakeEngine();
}

void ResetSelectedPrinter(int port) {
    try {
        if (!PortReady(port)) {
            DisplayLine(PortErrText);
            return;
        }
        // Cleared so that the reset queued next is not stopped at once.
        portWork(port).PortStopFlag = false;
        ResetPrinter(port);
        wakeEngine();
    } catch (...) {
        DisplayLine(trappedLine("frmMain, btnReset Error: ", ": "));
    }
}

void SendDirectInput(int port, const std::string& text) {
    try {
        if (port == 0) {
            DisplayLine("No Active Ports");
            return;
        }
        // Unlike Send, this path skips PortReady and the common reset, and arms no read.
        if (lineMentionsOff(PortCfg(port))) {
            DisplayLine("Selected Port is Off");
            return;
        }
        if (text.empty()) {
            DisplayLine("Please Select Command to Send");
            return;
        }
        std::string line = text;
        if (!CheckComment(false, line) || !ProcessDataLine(line)) {
            DisplayLine(ParseErrText);
            return;
        }
        PortWorkEntry& work = portWork(port);
        work.SendBuffer = ParamResult;
        work.WritePending = true;
        wakeEngine();
    } catch (...) {
        DisplayLine(trappedLine("frmMain, btnSendCmd Error: ", ": "));
    }
}

void PollSelectedDevice(int port) {
    try {
        if (port == 0) {
            DisplayLine("No Active Ports");
            return;
        }
        // A busy port is refused first, before its configuration is read.
        if (portWork(port).busy()) {
            DisplayLine("Port " + displayNumber(port) + " is active");
            return;
        }
        if (lineMentionsOff(PortCfg(port))) {
            DisplayLine("Port " + displayNumber(port) + " is Off");
            return;
        }
        const auto object = PortCollection.item(port);
        // The port object is set to read one byte with no block count, then asked directly to
        // poll; the engine takes no part and is not woken.
        object->ReadCount(1);
        object->BlockCount(0);
        if (!object->PollDev())
            DisplayLine("Error Polling Device for input");
    } catch (...) {
        DisplayLine(trappedLine("frmMain, PollDev Error: ", " "));
    }
}
