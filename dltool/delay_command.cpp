/*
 * Implements the tool's timed waits. PauseUnlessAborted waits in pieces, letting the dispatcher
 * run queued work, until the deadline passes or Abort is set. DelayCommand turns a count of tenths
 * of a second into milliseconds and waits that long.
 */
#include <cstdint>
#include <string>

#include "dltool/command_handlers.h"
#include "dltool/command_parameters.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/dl_windows.h"
#include "dltool/trapped_error.h"
#include "platform/clock.h"
#include "platform/dispatcher.h"

bool PauseUnlessAborted(int64_t ms) {
    const platform::Clock& clock = platform::clock();
    const int64_t end = clock.nowMs() + ms;
    // The clock is read again after each wait, because waitFor may return before the deadline. The
    // loop only stops at the deadline or on Abort.
    for (int64_t now = clock.nowMs(); now < end && !Abort; now = clock.nowMs())
        platform::dispatcher().waitFor(end - now, [] { return Abort; });
    return !Abort;
}

void DelayCommand(const std::string& value) {
    try {
        if (MainForm)
            MainForm->InitializeTimerCount();
        // Widened before multiplying so that large counts cannot overflow. "08" gives 800 ms. A
        // negative count sets the deadline in the past, so there is no wait.
        PauseUnlessAborted(int64_t{WholeNumberOf("delay", value)} * 100);
    } catch (...) {
        Display(trappedErrorLine("Delay Command Error ", ": "));
        Abort = true;
    }
}
