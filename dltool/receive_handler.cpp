/*
 * Handles bytes from the port one at a time. ProcessReceivedChars picks what to do by
 * ReceiveState. The flash reply states keep the byte in ReplyByte. The text state hands it to
 * collect, which formats it by DisplayMode and appends it to StatusReceived and ResponseText. It
 * also extends an open data wait and copies the byte to the capture file.
 */
#include "dltool/receive_handler.h"

#include <cstdio>

#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/file_handler.h"
#include "dltool/response_box.h"
#include "dltool/trapped_error.h"
#include "platform/clock.h"

namespace {

// In mode 3 each byte adds three characters ("XX "), so the tenth byte (30 characters) is the one
// that triggers clearing.
constexpr size_t kDataModeBoxLimit = 29;

std::string hexDigits(unsigned code, bool twoDigits) {
    char text[3];
    // The three-character buffer holds two digits and the terminator. With twoDigits false, byte 9
    // gives "9" and byte 27 gives "1B".
    std::snprintf(text, sizeof text, twoDigits ? "%02X" : "%X", code);
    return text;
}

void collect(unsigned char c) {
    if (DataWaitOn)
        DataWaitDeadline = platform::clock().nowMs() + DataWaitPeriod;
    std::string shown;
    if (DisplayMode == 1)
        shown = c < 32 ? " (" + hexDigits(c, false) + ") " : std::string(1, static_cast<char>(c));
    else
        shown = hexDigits(c, true) + " ";
    StatusReceived += shown;
    ResponseText += shown;
    if (CaptureOn) {
        try {
            WriteToFile(CaptureFileNum, DisplayMode == 1 ? shown : std::string(1, static_cast<char>(c)));
        } catch (...) {
            NoteFileFailure("capture file", CaptureFileName, "written");
            // Rethrown after the note, so ProcessReceivedChars shows the error and sets Abort.
            throw;
        }
    }
    // This runs after the capture write, so the byte that crosses the limit still reaches the
    // file.
    if (DisplayMode == 3 && ResponseText.size() > kDataModeBoxLimit) {
        ClearResponseText();
        StatusReceived.clear();
        ResponseLine.clear();
    }
}

} // namespace

void ProcessReceivedChars(const std::string& data) {
    try {
        if (data.empty())
            return;
        const auto c = static_cast<unsigned char>(data[0]);
        switch (ReceiveState) {
        case 2:
        case 3:
        case 4:
        case 5:
            // Each byte overwrites the last, so after a block only its final byte remains.
            ReplyByte = c;
            break;
        case kReceiveCollectText:
            collect(c);
            break;
        default:
            Display("Unknown Receive State on Port ");
            break;
        }
    } catch (...) {
        Display(trappedErrorLine("Error ", ": "));
        Display("Error processing received characters");
        Abort = true;
    }
}
