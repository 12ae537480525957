#include "script/received_data.h"

#include <cstdint>

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "platform/clock.h"
#include "platform/runtime_error.h"
#include "portmgr/port_collection.h"
#include "script/file_table.h"
#include "script/port_stop.h"
#include "script/response_box.h"
#include "script/trapped_line.h"

namespace {

const std::string kBlockAck("\x06", 1);

void appendHexByte(std::string& text, unsigned char b) {
    static const char digits[] = "0123456789ABCDEF";
    text += digits[b >> 4];
    text += digits[b & 0x0F];
}

// Adds the display form of `data` to `text`.
void appendDisplayForm(std::string& text, const std::string& data, bool hex) {
    for (const char c : data) {
        const auto b = static_cast<unsigned char>(c);
        if (hex) {
            appendHexByte(text, b);
            text += ' ';
        } else if (b >= 32 && b <= 127) {
            text += c;
        } else {
            text += " (";
            appendHexByte(text, b);
            text += ") ";
        }
    }
}

// The port whose received text the response box was given last.
int shownPort = 0;

// Shows the port's received text, which held `before` bytes before this block. A box that still
// shows those bytes of this port gets only what the block added, so a long reply costs the box
// no more than its own length.
void showReceivedText(int port, size_t before) {
    ResponseBox* box = responseBox();
    if (!box)
        return;
    const std::string& text = portRecord(port).RecvText;
    if (port == shownPort && before <= text.size() && box->TextLength() == before)
        box->AppendText(text.substr(before));
    else
        box->SetText(text);
    shownPort = port;
}

// Counts `data`, keeps the receive clock and the reply byte, and either captures it or adds its
// display form to the port's received text. During a flash download only the reply byte
// changes. A failure (a capture write to a file that is not open) is shown and stops the port.
void ProcessRCVData(int port, const std::string& data) {
    try {
        if (data.empty())
            return;
        PortWorkEntry& work = portWork(port);
        ScriptRecord& record = portRecord(port);
        work.ReplyByte = static_cast<unsigned char>(data.front());
        if (work.FlashDlActive)
            return;
        record.RecvCount += static_cast<int64_t>(data.size());
        const int64_t now = platform::clock().nowMs();
        if (record.FirstDataPending) {
            record.FirstDataTick = now;
            record.FirstDataPending = false;
        }
        // A reply that is still coming in keeps its wait alive: the receive time-out runs
        // from the last block.
        record.RecvDeadline = now + record.RecvTimeoutMs;
        if (record.TimedRecvOn)
            record.LastDataTick = now;
        if (record.CaptureOn) {
            record.CaptureText += data;
            std::string out = record.CaptureText;
            if (!work.RecvHexMode)
                out += "\r\n";
            fileTable().write(record.CaptureFileNum, out);
            record.CaptureText.clear();
        } else {
            appendDisplayForm(record.RecvText, data, work.RecvHexMode);
        }
    } catch (...) {
        const std::string line = trappedLine("ModCommon, ProcessRCVData Error", "  ");
        DisplayLine(line);
        const bool capturing = isPortNumber(port) && portRecord(port).CaptureOn;
        stopPort(port, capturing ? "capture file " + portRecord(port).CaptureFileName + ": " + line : line);
    }
}

// A block that is not an image header: captured whole, or shown as byte by byte, which counts
// and shows every byte and leaves the last one as the reply byte.
void takeInBlock(int port, const std::string& data) {
    ProcessRCVData(port, data);
    if (!portRecord(port).CaptureOn)
        portWork(port).ReplyByte = static_cast<unsigned char>(data.back());
}

// Answers a full block of a sized block read on this port.
void acknowledgeBlock(int port) {
    PortWorkEntry& work = portWork(port);
    work.BlockReadCount = 0;
    QueueWrite(port, kBlockAck);
}

bool captureFileOpen(const ScriptRecord& record) {
    return record.CaptureFileNum != 0 && fileTable().isOpenForWriting(record.CaptureFileNum);
}

// The bytes of a block from the one that completes the image header on.
void takeInHeader(int port, const std::string& data) {
    PortWorkEntry& work = portWork(port);
    ScriptRecord& record = portRecord(port);
    record.CaptureOn = false; // header bytes are not captured
    for (size_t i = 0; i < data.size(); ++i) {
        ProcessRCVData(port, data.substr(i, 1));
        work.ImageHeader += data[i];
        if (work.ImageHeader.size() < kImageHeaderLength)
            continue;
        record.HeaderPending = false;
        // The image goes to the capture file only when one is open.
        record.CaptureOn = captureFileOpen(record);
        record.FirstDataPending = true;
        SetImageReadCount(work.ImageHeader, port);
        if (ReadTraceOn) {
            DisplayLine("Count is:" + std::to_string(data.size()));
            DisplayLine(data);
        }
        if (i + 1 < data.size())
            takeInBlock(port, data.substr(i + 1));
        if (work.BlockReadReq) {
            work.BlockReadReq = false;
            work.BlockReadOn = true;
            if (work.BlockReadCount >= work.ReadBlockCount)
                acknowledgeBlock(port);
        }
        return;
    }
}

} // namespace

std::string displayForm(const std::string& data, bool hex) {
    std::string text;
    appendDisplayForm(text, data, hex);
    return text;
}

void GetAndProcessRead(int port) {
    try {
        PortWorkEntry& work = portWork(port);
        ScriptRecord& record = portRecord(port);
        const std::string data = PortCollection.item(port)->GetReadData();
        const size_t shownBefore = record.RecvText.size();
        work.BlockReadCount += static_cast<int64_t>(data.size());
        if (data.empty())
            return;
        if (record.HeaderPending) {
            const bool endsHeader =
                work.ImageHeader.size() + data.size() >= kImageHeaderLength;
            takeInHeader(port, data);
            if (endsHeader) {
                if (!work.FlashDlActive)
                    showReceivedText(port, shownBefore);
                return;
            }
        } else {
            takeInBlock(port, data);
        }
        if (work.BlockReadOn && work.BlockReadCount >= work.ReadBlockCount)
            acknowledgeBlock(port);
        if (!work.FlashDlActive)
            showReceivedText(port, shownBefore);
    } catch (...) {
        failPort(port, trappedLine("ModCommon, GetAndProcessRead Error", "  "));
    }
}

void SetImageReadCount(const std::string& header, int port) {
    try {
        ScriptRecord& record = portRecord(port);
        if (header.size() < kImageHeaderLength)
            throw platform::RuntimeError(platform::kInvalidProcedureCall);
        const auto byte = [&header](size_t i) { return static_cast<unsigned char>(header[i]); };
        if (byte(13) >= 0x80)
            throw platform::RuntimeError(platform::kOverflow);
        const int64_t length = int64_t{byte(10)} | int64_t{byte(11)} << 8 |
                               int64_t{byte(12)} << 16 | int64_t{byte(13)} << 24;
        const int64_t total = length + record.RecvCount;
        if (total > INT32_MAX)
            throw platform::RuntimeError(platform::kOverflow);
        record.ExpectCount = static_cast<int32_t>(total);
        PortCollection.item(port)->ReadCount(record.ExpectCount);
        DisplayLine("Total to get: " + std::to_string(record.ExpectCount));
    } catch (...) {
        failPort(port, "Invalid File Size. Image is not valid.");
    }
}
