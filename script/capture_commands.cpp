// SETU FILO, FILC, FILK: the capture file of a port.
#include <optional>

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "script/capture_counter.h"
#include "script/file_procedures.h"
#include "script/file_table.h"
#include "script/parameter_splitter.h"
#include "script/utility_steps.h"

std::string EndCapture(int port) {
    ScriptRecord& record = portRecord(port);
    std::string name;
    if (record.CaptureFileNum != 0) {
        CloseFile(record.CaptureFileNum);
        name = record.CaptureFileName;
    }
    record.CaptureOn = false;
    record.CaptureFileNum = 0;
    record.CaptureFileName.clear();
    return name;
}

namespace {

// Shows `line` and returns it as the reason a capture did not start.
std::string refuseCapture(const std::string& line, const std::string& why) {
    DisplayLine(line);
    return why;
}

} // namespace

// A capture runs only while its file is open: a name that cannot be completed, numbered or
// opened leaves the port without a capture, and a capture that was still open is closed first.
std::optional<std::string> OpenCaptureFile(int port, const std::string& line) {
    PortWorkEntry& work = portWork(port);
    ScriptRecord& record = portRecord(port);
    EndCapture(port);
    record.CaptureText.clear();
    record.RecvCount = 0;
    if (!GetParameter(3, ' ', true, line)) {
        const char* invalid = "Invalid Parameter in FILO Command";
        return refuseCapture(invalid, invalid);
    }
    std::string name = ParamResult;
    if (!GetCompletePath(name, record.ScriptFile))
        return refuseCapture("Invalid FILO file name", "capture file " + name + ": Invalid FILO file name");
    const std::string named = name;
    if (!InsertFileCount(name))
        return refuseCapture(FileErrText, "capture file " + named + ": " + FileErrText);
    // Hex mode captures the raw bytes; text mode appends lines to what the file holds.
    if (!OpenFile(name, work.RecvHexMode ? kBinaryWrite : kTextAppend))
        return refuseCapture(FileErrText, "capture file " + name + ": " + FileErrText);
    record.CaptureFileNum = FileNum;
    record.CaptureFileName = name;
    record.CaptureOn = true;
    return std::nullopt;
}

void CloseCaptureFile(int port) {
    PortWorkEntry& work = portWork(port);
    ScriptRecord& record = portRecord(port);
    work.BlockReadReq = false;
    work.TimedReadOn = false;
    record.TimedRecvOn = false;
    record.HeaderPending = false;
    const std::string saved = EndCapture(port);
    if (!saved.empty())
        DisplayLine("Image saved as " + saved);
}

void DeleteNextCaptureFile(int port, const std::string& line) {
    const ScriptRecord& record = portRecord(port);
    if (!GetParameter(3, ' ', true, line)) {
        DisplayLine("Invalid Parameter in FILK Command");
        return;
    }
    std::string name = ParamResult;
    if (name.empty())
        return; // it would name the script's folder
    if (!GetCompletePath(name, record.ScriptFile)) {
        DisplayLine("Invalid FILK file name");
        return;
    }
    DeleteCaptureFile(name, port);
}
