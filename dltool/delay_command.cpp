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

void DelayCommand(const std::string& value) {
    try {
        if (MainForm)
            MainForm->InitializeTimerCount();
        const platform::Clock& clock = platform::clock();
        int64_t now = clock.nowMs();
        const int64_t end = now + int64_t{WholeNumber(value)} * 100;
        while (now < end && !Abort) {
            platform::dispatcher().waitFor(end - now, [] { return Abort; });
            now = clock.nowMs();
        }
    } catch (...) {
        Display(trappedErrorLine("Delay Command Error ", ": "));
        Abort = true;
    }
}
