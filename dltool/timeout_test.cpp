/*
 * Holds the time-out test and the reset of the shared receive state. A wait arms a deadline in
 * clock milliseconds. RunTimeoutTest compares the clock with that deadline on each timer tick, and
 * on each pass of an automatic WaitData. It keeps setting Abort until StopTimeoutTest clears
 * TimeoutActive.
 */
#include "dltool/timeout_test.h"

#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/file_handler.h"
#include "dltool/trapped_error.h"
#include "platform/clock.h"

void InitializeTimeoutCount() { InitializeTimeoutCount(TimeoutPeriod); }

void InitializeTimeoutCount(int64_t periodMs) {
    // With TimeoutPeriod 25000 and the clock at 1000, the wait times out once the clock reaches
    // 26000.
    TimeoutDeadline = platform::clock().nowMs() + periodMs;
    TimeoutActive = true;
}

void StopTimeoutTest() { TimeoutActive = false; }

int32_t ReturnTickCount() { return platform::clock().tickCount(); }

void InitEventFlags() {
    Abort = false;
    ResetEndedRun = false;
    FlashState = 4;
    ScriptPathSet = false;
    ApostropheOn = false;
    ResponsePending = false;
    ResponseDone = false;
    TimeoutActive = false;
    WantCount = 1;
    DataWaitOn = false;
    DisplayMode = 2;
    if (CaptureOn)
        CloseFile(CaptureFileNum);
    CaptureOn = false;
    // An open save file survives only while a QOVA file is open, but QovaFileOpen is cleared
    // anyway, so the next call closes it.
    if (SaveFileOpen && !QovaFileOpen) {
        CloseFile(SaveFileNum);
        SaveFileOpen = false;
    }
    QovaFileOpen = false;
}

void RunTimeoutTest() {
    try {
        if (TimeoutActive && platform::clock().nowMs() >= TimeoutDeadline) {
            Abort = true;
            ErrorKind = kResultTimeout;
            Display("Timeout Error");
        }
    } catch (...) {
        Display(trappedErrorLine("", ": "));
        Display("Timer Error");
    }
}
