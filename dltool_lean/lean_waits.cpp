#include "dltool_lean/lean_waits.h"

#include "dltool/data_lines.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/port_waits.h"
#include "dltool/timeout_test.h"
#include "dltool/trapped_error.h"
#include "platform/clock.h"
#include "platform/dispatcher.h"

namespace lean {

namespace {

// Longest sleep of one pass of the download wait; a pass ends sooner when posted work (Cancel)
// changes its condition.
constexpr int64_t kPassMs = 100;

} // namespace

void WaitForResponse(const std::string& data, int32_t count, bool checkStatus) {
    try {
        dlcomm::BeginResponseWait(count);
        ProcessDataLine(data);
        ResponsePending = false;
        if (Abort)
            return;
        dlcomm::JudgeStatusReply(checkStatus);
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
        // In automatic mode nobody can cancel: the wait ends after TimeoutPeriod as a time-out.
        // There is no timer here to run the time-out test, so each pass runs it.
        const bool automatic = !ManualMode;
        if (automatic)
            InitializeTimeoutCount();
        while (!dlcomm::DownloadWaitEnded()) {
            platform::dispatcher().waitFor(kPassMs, [] { return ResponseDone || Abort; });
            if (automatic)
                RunTimeoutTest();
        }
    } catch (...) {
        Display(trappedErrorLine("Error Number ", "  "));
        Display("Download Wait for Response Error");
        dlcomm::SetAbort();
    }
}

} // namespace lean
