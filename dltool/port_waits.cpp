#include "dltool/port_waits.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "dltool/command_parameters.h"
#include "dltool/data_lines.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/hex_bytes.h"
#include "dltool/receive_handler.h"
#include "dltool/response_box.h"
#include "dltool/run_failure.h"
#include "dltool/timeout_test.h"
#include "dltool/trapped_error.h"
#include "dltool/usb_port_object.h"
#include "platform/clock.h"
#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "portmgr/port_table.h"
#include "ports/port_interface.h"

namespace dlcomm {

namespace {

constexpr int kPort = 1;
constexpr int32_t kReadBlock = 256;
// Longest sleep of one pass of a loop; the pass ends sooner when its condition is met or work
// is posted (a received block, Cancel, a timer tick).
constexpr int64_t kPassMs = 100;

// Looked up on every pass: the collection may change while a loop yields.
std::shared_ptr<PortInterface> port() { return UsbPortAt(kPort); }

bool portHasData() {
    const auto p = port();
    return p->ReadIsComplete() || p->BlockIsComplete();
}

// One yield of a loop: serves the window system and posted work, then sleeps until `ready`
// answers true or `ms` pass.
void yieldPass(const std::function<bool()>& ready, int64_t ms = kPassMs) {
    platform::dispatcher().waitFor(ms, ready);
}

// Arms a read of at least one byte in blocks of up to 256.
bool armSingleByteRead(PortInterface& p) {
    p.ReadCount(1);
    p.BlockCount(kReadBlock);
    return p.ReadComm(STOP_R_NUM);
}

// A port that failed under a wait (a read that could not start or ended because the printer is
// gone): the port's error is shown and stops the run.
void portFailed(PortInterface& p) {
    const std::string error = p.LastError();
    Display(error);
    NoteRunFailure(PortFailure(error));
    StopTimeoutTest();
    SetAbort();
}

// Takes what a completed read brought; false when the read ended because reading failed, which
// is then reported as the port's failure. What came before the failure is shown all the same.
bool takeCompletedRead() {
    const auto p = port();
    const bool failed = p->ReadFailed();
    GetAndProcessRead(kPort);
    if (failed)
        portFailed(*p);
    return !failed;
}

} // namespace

void PortReady(const std::string& data) {
    try {
        if (data.empty())
            return;
        SendData = data;
        InitializeTimeoutCount();
        while (!port()->WriteIsComplete()) {
            if (Abort)
                return;
            yieldPass([] { return Abort || port()->WriteIsComplete(); });
        }
        const auto p = port();
        if (!p->WriteComm(data)) {
            Display(p->LastError());
            NoteRunFailure(PortFailure(p->LastError()));
            Abort = true;
        }
        StopTimeoutTest();
    } catch (...) {
        // Nothing reached the printer: the run must not go on as if it had.
        PortErrText = platform::trappedErrorText("modComm, PortReady ");
        Display(PortErrText);
        Abort = true;
        StopTimeoutTest();
    }
}

void BeginResponseWait(int32_t count) {
    ClearResponseBox();
    StatusReceived.clear();
    ReceiveState = kReceiveCollectText;
    if (count < 0 || count > kMostReplyBytes)
        throw platform::RuntimeError(platform::kOverflow);
    WantCount = static_cast<uint8_t>(count);
    ResponsePending = true;
    ResponseDone = false;
}

void JudgeStatusReply(bool checkStatus) {
    RemoveSpaces(false, StatusReceived);
    if (checkStatus && !StatusReplyMatches(StatusExpected, StatusReceived)) {
        ErrorKind = kResultStatusMismatch;
        Display("Status Error:");
        Display("Expected - " + StatusExpected);
        Display("Got - " + StatusReceived);
        SetAbort();
    }
}

bool DownloadWaitEnded() {
    if (!ResponseDone && !Abort)
        return false;
    if (!ResponseDone)
        Display("Download Function Aborted");
    ResponsePending = false;
    ResponseDone = false;
    StopTimeoutTest();
    return true;
}

void WaitForResponse(const std::string& data, int32_t count, bool checkStatus) {
    try {
        BeginResponseWait(count);
        ProcessDataLine(data);
        auto p = port();
        p->ReadCount(count);
        p->BlockCount(kReadBlock);
        if (Abort) {
            ResponsePending = false;
            return;
        }
        if (!p->ReadComm(STOP_R_NUM)) {
            portFailed(*p);
            ResponsePending = false;
            return;
        }
        InitializeTimeoutCount();
        while (ResponsePending) {
            p = port();
            if (p->ReadIsComplete()) {
                ResponsePending = false;
                if (!takeCompletedRead())
                    return;
            } else if (p->BlockIsComplete()) {
                GetAndProcessRead(kPort);
            } else if (Abort) {
                ResponsePending = false;
                p->ReadCount(1);
                p->BlockCount(1);
                StopTimeoutTest();
                SetAbort();
                return;
            } else {
                yieldPass([] { return Abort || portHasData(); });
            }
        }
        StopTimeoutTest();
        JudgeStatusReply(checkStatus);
    } catch (...) {
        Display(trappedErrorLine("", ": "));
        Display("Wait for Response Error ");
        StopTimeoutTest();
        Abort = true;
    }
}

void GetAndProcessRead(int16_t index) {
    try {
        const std::string data = UsbPortAt(index)->GetReadData();
        for (char c : data)
            ProcessReceivedChars(std::string(1, c));
        ShowResponseBox();
    } catch (...) {
        Display(trappedErrorLine("ModCommon, GetAndProcessRead Error", "  "));
        Abort = true;
    }
}

void WaitData() {
    try {
        const auto readFailed = [](PortInterface& p) {
            portFailed(p);
            DataWaitOn = false;
        };
        auto p = port();
        if (!armSingleByteRead(*p)) {
            readFailed(*p);
            return;
        }
        const platform::Clock& clock = platform::clock();
        DataWaitPeriod = 1000;
        // Nobody can cancel an automatic run: however long the printer keeps sending, the wait
        // ends with the time-out test after TimeoutPeriod in all. A short time-out still leaves
        // room for a short reply and its quiet period. Each pass runs the test itself, so that
        // the end does not hang on the timer's ticks while the printer keeps the loop busy.
        const bool automatic = !ManualMode;
        if (automatic)
            InitializeTimeoutCount(std::max<int64_t>(TimeoutPeriod, 2 * DataWaitPeriod));
        int64_t t = clock.nowMs();
        DataWaitDeadline = t + DataWaitPeriod;
        while (t < DataWaitDeadline) {
            p = port();
            if (automatic)
                RunTimeoutTest();
            if (Abort) {
                StopTimeoutTest();
                SetAbort();
                return;
            }
            if (p->ReadIsComplete()) {
                if (!takeCompletedRead()) {
                    DataWaitOn = false;
                    return;
                }
                p = port();
                if (!armSingleByteRead(*p)) {
                    readFailed(*p);
                    return;
                }
            } else if (p->BlockIsComplete()) {
                GetAndProcessRead(kPort);
            } else {
                t = clock.nowMs();
                if (t < DataWaitDeadline)
                    yieldPass([] { return Abort || portHasData(); }, DataWaitDeadline - t);
            }
        }
        StopTimeoutTest();
    } catch (...) {
        StopTimeoutTest();
        Display(trappedErrorLine("Error Number ", "  "));
        Display("Wait Data Error");
        Abort = true;
        SetAbort();
    }
}

void DownloadWaitForResponse(int32_t) {
    try {
        auto p = port();
        if (!armSingleByteRead(*p)) {
            portFailed(*p);
            ResponsePending = false;
            ResponseDone = false;
            Display("Download Function Aborted");
            return;
        }
        InitializeTimeoutCount();
        while (!DownloadWaitEnded()) {
            p = port();
            if (p->ReadIsComplete()) {
                // A failed read leaves the run aborted: the loop ends without a reply.
                ResponseDone = takeCompletedRead();
            } else if (p->BlockIsComplete()) {
                GetAndProcessRead(kPort);
            } else {
                yieldPass([] { return Abort || portHasData(); });
            }
        }
    } catch (...) {
        Display(trappedErrorLine("Error Number ", "  "));
        Display("Download Wait for Response Error");
        StopTimeoutTest();
        Abort = true;
        SetAbort();
    }
}

void SetAbort() {
    Abort = true;
    PortBusy = false;
}

} // namespace dlcomm
