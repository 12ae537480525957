/*
 * Carries out "[UTI" command lines. ProcessUtilityCommand splits each line into a keyword and a
 * sub-word, records an error text for that keyword, and hands the line to the setup, loop or
 * status helpers. The helpers change the tool's shared state: DisplayMode, the capture file
 * fields, ScriptLine, and the loop stacks LoopCount, LoopLine and LoopFile, indexed by LoopLevel.
 * A LOOP start pushes the current ScriptLine, and its NEXT either pops the loop or rewinds the
 * command file to that line. Any error thrown inside is caught once at the top, shown with the
 * script line, and sets Abort.
 */
#include "dltool/utility_command.h"

#include <string>

#include "console_line/console_line_writer.h"
#include "dltool/command_parameters.h"
#include "dltool/data_lines.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/dl_windows.h"
#include "dltool/file_handler.h"
#include "dltool/response_box.h"
#include "dltool/run_failure.h"
#include "dltool/trapped_error.h"
#include "platform/runtime_error.h"
#include "script/script_rewind.h"

namespace {

// The file name of SETU FILO and FILK: the line from character 11 on.
std::string fileNameOf(const std::string& line) { return line.size() > 10 ? line.substr(10) : ""; }

// Empties the response box and the received status text together.
void clearResponse() {
    ClearResponseBox();
    StatusReceived.clear();
}

// DATN sets the same text mode as RTXT. Other sub-words, DTRF and DTRN among them, match no branch
// and do nothing.
void setupCommand(const std::string& sub, const std::string& line) {
    if (sub == "RTXT" || sub == "DATN") {
        DisplayMode = 1;
    } else if (sub == "RHEX") {
        DisplayMode = 2;
    } else if (sub == "DATY") {
        DisplayMode = 3;
    } else if (sub == "FILO") {
        // A capture file that is already open is closed before the new file number replaces it.
        if (CaptureOn)
            CloseFile(CaptureFileNum);
        const std::string name = fileNameOf(line);
        CaptureFileName = name;
        // In text display the file is opened to append text; in either hex mode it is written anew
        // as binary.
        CaptureFileNum = OpenFile(name, DisplayMode == 1 ? kTextAppend : kBinaryWrite);
        CaptureOn = CaptureFileNum != kFileNotOpened;
        // A capture file that does not open stops the run through Abort rather than through an
        // exception.
        if (!CaptureOn) {
            Display("Error Opening Save File");
            Display("File Name = " + name);
            NoteFileFailure("capture file", name, "opened");
            Abort = true;
        }
    } else if (sub == "FILC") {
        if (CaptureOn)
            CloseFile(CaptureFileNum);
        CaptureOn = false;
    } else if (sub == "FILK") {
        // FILK on a line of 10 characters or fewer has no name and does nothing.
        if (const std::string name = fileNameOf(line); !name.empty())
            MakeWayForNewFile(name);
    }
}

void loopStart(const std::string& countText, int16_t fileNumber) {
    // The count is read only from the four-character sub-word.
    const int16_t count = WholeNumberOf("loop count", countText);
    // A count below 1 pushes nothing onto the loop stack.
    if (count < 1) {
        Display("0 count loop ignored");
        return;
    }
    // The stack has kLoopLevels slots. A push past the last slot is reported and thrown as a
    // subscript error, which ProcessUtilityCommand catches.
    if (LoopLevel < 0 || LoopLevel >= kLoopLevels) {
        NoteRunFailure("more than " + std::to_string(kLoopLevels) + " loops open at once");
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
    }
    LoopCount[LoopLevel] = count;
    // The saved line is the one NEXT later rewinds this file to.
    LoopLine[LoopLevel] = ScriptLine;
    LoopFile[LoopLevel] = fileNumber;
    ++LoopLevel;
}

// A loop belongs to the command file that opened it: a NEXT in another file (a nested one) finds
// no loop, so no file is ever rewound to another file's line.
void loopNext(int16_t fileNumber) {
    // A level beyond the stack is thrown as a subscript error.
    if (LoopLevel > kLoopLevels)
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
    if (LoopLevel < 1 || LoopFile[LoopLevel - 1] != fileNumber) {
        Display("LOOP NEXT without valid LOOP start");
        return;
    }
    const int level = LoopLevel - 1;
    // Each NEXT decrements the count before testing it. With LOOP 3, the first NEXT takes the
    // count to 2 and rewinds, the second takes it to 1 and rewinds, and the third takes it to 0
    // and pops the loop, so the body runs three times.
    if (--LoopCount[level] < 1) {
        --LoopLevel;
        return;
    }
    // ScriptLine is reset as well, so later messages report line numbers that match the rewound
    // position.
    ScriptLine = LoopLine[level];
    RewindLines(downloadFiles(), fileNumber, ScriptLine);
}

void statusCommand(const std::string& sub) {
    if (sub == "CLEA") {
        if (MainForm) {
            // Without a main window there is no list, and CLEA does nothing.
            StatusList& list = MainForm->lstUtilityStatus();
            while (list.ListCount() > 0)
                list.RemoveItem(0);
            list.Refresh();
        }
    } else if (sub == "VIEW") {
        // VIEW shows the response text, then clears the response box and StatusReceived.
        Display(ResponseText);
        clearResponse();
    } else {
        Display("Warning:  Unknown Utility Status Command");
    }
}

} // namespace

void ProcessUtilityCommand(const std::string& line, int16_t fileNumber) {
    std::string errorText;
    try {
        // A line shorter than 6 characters has an empty sub-word.
        const std::string keyword = line.substr(0, 4);
        const std::string sub = line.size() > 5 ? line.substr(5, 4) : "";
        if (keyword == "TIME") {
            // The error text is set before the work starts, so the catch can name the command that
            // failed.
            errorText = "Utility TIME Command Error.";
            if (sub == "INIT" && MainForm)
                MainForm->InitializeTimerCount();
        } else if (keyword == "SETU") {
            errorText = "Utility SETUP Command Error.";
            setupCommand(sub, line);
        } else if (keyword == "LOOP") {
            errorText = "Utility LOOP Command Error.";
            if (sub == "NEXT")
                loopNext(fileNumber);
            else
                loopStart(sub, fileNumber);
        } else if (keyword == "RESP") {
            errorText = "Utility RESP Command Error.";
            if (sub == "CLEA")
                clearResponse();
            else if (sub == "PRIN")
                ProcessMixedTextLine(ResponseText);
        } else if (keyword == "STAT") {
            errorText = "Utility STAT Command Error.";
            statusCommand(sub);
        } else {
            Display("Warning:  Unknown line in Configuration File");
        }
    } catch (...) {
        // An error from any helper ends up here. The trapped error, the command's text if one was
        // set, and the script line number are shown, and then the run is aborted.
        Display(trappedErrorLine("", "  "));
        if (!errorText.empty())
            Display(errorText);
        Display("Command Line Number is: " + std::to_string(ScriptLine));
        Abort = true;
    }
}
