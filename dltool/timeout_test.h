#pragma once
#include <cstdint>

// The main window's timing services that the sends and waits use. The main window's 100 ms
// timer calls RunTimeoutTest on every tick; the rest is called by the code that arms and ends a
// wait. All deadlines are platform::Clock milliseconds.

// Arms the time-out test: the running wait times out TimeoutPeriod ms (or `periodMs`) from now.
void InitializeTimeoutCount();
void InitializeTimeoutCount(int64_t periodMs);

// Switches the time-out test off.
void StopTimeoutTest();

// The millisecond tick count as the system shows it (32 bits).
int32_t ReturnTickCount();

// Resets the shared receive state before a send: no Abort, no reset-ended run, flash state 4, a new ScriptPath,
// apostrophes as comments, no response wait, no time-out test, one byte wanted, no data wait,
// hex display, capture off, and binary-build mode off unless a QOVA save file is open, which
// survives this one reset. Files switched off here are closed.
void InitEventFlags();

// The time-out test of one timer tick: once an armed deadline has passed, sets Abort, marks the
// run as timed out and shows "Timeout Error"; it does so on every tick until the test is
// switched off.
void RunTimeoutTest();
