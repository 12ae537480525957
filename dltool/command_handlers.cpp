/*
 * Handles the command-file sections that wait for replies, set the baud rate and start
 * binary-build mode. ExpectCommand stores StatusExpected, and WaitForStatus later takes its reply
 * count from that text. The wait handlers send their bytes through the tool procedures and then
 * block there until the reply arrives. SetPrinterBaud looks up the printer's code with GetBaudCode
 * and sends it as one hex line. Each handler catches its own errors, either through
 * reportTrappedError or by showing the error and setting Abort.
 */
#include "dltool/command_handlers.h"

#include <array>

#include "dltool/command_parameters.h"
#include "dltool/data_lines.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/dl_windows.h"
#include "dltool/file_handler.h"
#include "dltool/port_waits.h"
#include "dltool/response_box.h"
#include "dltool/run_failure.h"
#include "dltool/timeout_test.h"
#include "dltool/tool_procedures.h"
#include "dltool/trapped_error.h"
#include "platform/text_util.h"

namespace {

// One accepted baud rate: the exact text matched, its position in the setup list (table 1) and the
// code the printer takes (any other table).
struct BaudRow {
    const char* text;
    int16_t listCode;
    int16_t printerCode;
};

// Matched by exact string comparison, so text with blanks or other spellings ("9600.0") is
// refused. These five texts are the same ones applySerialLine accepts for BaudRate.
constexpr std::array<BaudRow, 5> kBaudRows = {{
    {"115200", 0, 7},
    {"57600", 1, 6},
    {"38400", 2, 5},
    {"19200", 3, 4},
    {"9600", 4, 3},
}};

} // namespace

void ExpectCommand(const std::string& line) {
    try {
        StatusExpected = line;
    } catch (...) {
        reportTrappedError("Expect Command Error ");
    }
}

void WaitForStatus(const std::string& line) {
    try {
        const std::string word = platform::upperAscii(GetScriptParameters(1, false, line));
        if (word != "ON" && word != "OFF") {
            NoteRunFailure(word.empty() ? std::string("status check without ON or OFF")
                                        : "status check " + platform::excerpt(word) + " is neither ON nor OFF");
            dlcomm::SetAbort();
            return;
        }
        const std::string bytes = GetScriptParameters(2, true, line);
        // Counts the pairs in StatusExpected, assuming two digits and one blank each: "1D 49 40"
        // has 8 characters, and 8 / 3 + 1 gives 3. An empty StatusExpected gives 1.
        const auto count = static_cast<int32_t>(StatusExpected.size() / 3 + 1);
        // The last argument is true only for ON, which is what makes the reply get compared with
        // StatusExpected.
        toolProcedures().WaitForResponse(bytes, count, word == "ON");
    } catch (...) {
        reportTrappedError("Wait for Response Error ");
    }
}

void WaitDataCommand(const std::string& line) {
    try {
        // The receive state is set before the request goes out, so collection of text is already
        // under way when the reply comes back.
        WantCount = 1;
        ResponseDone = false;
        ReceiveState = kReceiveCollectText;
        DataWaitOn = true;
        ClearResponseBox();
        ProcessDataLine(line);
        toolProcedures().WaitData();
        // These are reached only when WaitData returns without throwing; after a trapped error
        // DataWaitOn stays true.
        DataWaitOn = false;
        ResponsePending = true;
        ResponseDone = true;
    } catch (...) {
        Display(trappedErrorLine("Error Number ", "  "));
        Display("Wait Data Error");
        dlcomm::SetAbort();
    }
}

void WaitCommand(const std::string& line) {
    try {
        // Takes the first four characters as written, so a lower-case "rcvc" falls to the
        // unsupported branch. A line shorter than four characters is compared whole.
        const std::string keyword = line.substr(0, 4);
        if (keyword == "RCVC") {
            toolProcedures().WaitForResponse(GetScriptParameters(2, true, line), 1, false);
        } else if (keyword == "RCVT") {
            // A count that is not a number throws from WholeNumberOf, which has already noted the
            // reason for the failure.
            const int16_t count = WholeNumberOf("reply count", GetScriptParameters(2, false, line));
            if (count < 0 || count > dlcomm::kMostReplyBytes)
                // The wait refuses it with its own overflow error; the run's reason names it.
                NoteRunFailure("reply count " + std::to_string(count) + " is out of range (0 to " +
                               std::to_string(dlcomm::kMostReplyBytes) + ")");
            toolProcedures().WaitForResponse(GetScriptParameters(3, true, line), count, false);
        } else if (keyword == "DSRT") {
            Display("DSR Not supported with USB - program will hang");
            // DSRT returns before StopTimeoutTest, while any other unsupported word still reaches
            // it.
            return;
        } else {
            Display("Unsupported WAIT Command - program will hang");
        }
        StopTimeoutTest();
    } catch (...) {
        Display(trappedErrorLine("Error Number ", "  "));
        Display("Wait Command Error");
        dlcomm::SetAbort();
    }
}

void SetPrinterBaud(const std::string& baud) {
    try {
        // RESTORE is matched in any case and swaps in the configured BaudRate. Table 2 picks the
        // printer code, so "115200" gives 7.
        const int16_t code =
            GetBaudCode(2, platform::upperAscii(baud) == "RESTORE" ? BaudRate : baud);
        // Also returns when Abort was already set before this call.
        if (Abort)
            return;
        // The code is written in decimal, and as a one-digit hex pair it equals its own value, so
        // 7 sends byte 07.
        ProcessDataLine("1B 5B 7D 1F 02 00 " + std::to_string(code) + " 00 00 " + "00" + " 00 " + "1D FF");
        // "5" is five tenths of a second.
        DelayCommand("5");
        if (SetupForm)
            SetupForm->ComOff();
    } catch (...) {
        reportTrappedError("Set PTR Baud Error ");
    }
}

int16_t GetBaudCode(int16_t table, const std::string& baud) {
    try {
        for (const BaudRow& row : kBaudRows)
            if (baud == row.text)
                return table == 1 ? row.listCode : row.printerCode;
        Display("Invalid baud rate specified");
        NoteRunFailure("Invalid baud rate specified: " + platform::excerpt(baud));
        Abort = true;
        return 0;
    } catch (...) {
        reportTrappedError("Get Baud Error ");
        return 0;
    }
}

void OpenSaveFile(const std::string& line) {
    try {
        const std::string name = GetScriptParameters(1, true, line);
        SaveFileName = name;
        // When MakeWayForNewFile refuses the name, nothing is opened and the failure path below
        // runs.
        SaveFileNum = MakeWayForNewFile(name) ? OpenFile(name, kBinaryWrite) : kFileNotOpened;
        if (SaveFileNum == kFileNotOpened) {
            Display("Error Opening Special Binary File");
            NoteFileFailure("binary file", name, "opened");
            SaveFileOpen = false;
            Abort = true;
            return;
        }
        SaveFileOpen = true;
    } catch (...) {
        reportTrappedError("Error Opening Save File");
    }
}
