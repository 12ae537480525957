#include "dltool_lean/lean_waits.h"

#include "dltool/command_parameters.h"
#include "dltool/data_lines.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/hex_bytes.h"
#include "dltool/port_waits.h"
#include "dltool/response_box.h"
#include "dltool/trapped_error.h"
#include "platform/clock.h"
#include "platform/dispatcher.h"
#include "platform/runtime_error.h"

namespace lean {

namespace {

// Longest sleep of one pass of the download wait; a pass ends sooner when posted work (Cancel)
// changes its condition.
constexpr int64_t kPassMs = 100;

} // namespace

void WaitForResponse(const std::string& data, int32_t count, bool checkStatus) {
    try {
        ClearResponseBox();
        StatusReceived.clear();
        ReceiveState = kReceiveCollectText;
        if (count < 0 || count > 255)
            throw platform::RuntimeError(platform::kOverflow);
        WantCount = static_cast<uint8_t>(count);
        ResponsePending = true;
        ResponseDone = false;
        ProcessDataLine(data);
        ResponsePending = false;
        if (Abort)
            return;
        RemoveSpaces(false, StatusReceived);
        if (checkStatus && !StatusReplyMatches(StatusExpected, StatusReceived)) {
            ErrorKind = kResultStatusMismatch;
            Display("Status Error:");
            Display("Expected - " + StatusExpected);
            Display("Got - " + StatusReceived);
            dlcomm::SetAbort();
        }
    } catch (...) {
        Display(trappedErrorLine("", ": "));
        Display("Wait for Response Error ");
        Abort = true;
    }
}

void WaitData() {
    try {
        const platform::Clock& clock = platform::clock();
        DataWaitPeriod = 1000;
        DataWaitDeadline = clock.nowMs() + DataWaitPeriod;
        for (int64_t now = clock.nowMs(); now < DataWaitDeadline; now = clock.nowMs()) {
            if (Abort) {
                dlcomm::SetAbort();
                return;
            }
            platform::dispatcher().waitFor(DataWaitDeadline - now, [] { return Abort; });
        }
    } catch (...) {
        Display(trappedErrorLine("Error Number ", "  "));
        Display("Wait Data Error");
        dlcomm::SetAbort();
    }
}

void DownloadWaitForResponse(int32_t) {
    try {
        for (;;) {
            if (ResponseDone) {
                ResponsePending = false;
                ResponseDone = false;
                return;
            }
            if (Abort) {
                ResponsePending = false;
                ResponseDone = false;
                Display("Download Function Aborted");
                return;
            }
            platform::dispatcher().waitFor(kPassMs, [] { return ResponseDone || Abort; });
        }
    } catch (...) {
        Display(trappedErrorLine("Error Number ", "  "));
        Display("Download Wait for Response Error");
        dlcomm::SetAbort();
    }
}

} // namespace lean
