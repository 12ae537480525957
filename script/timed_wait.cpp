#include "script/timed_wait.h"

#include <cstdint>
#include <exception>
#include <string>

#include "console_line/console_line_writer.h"
#include "platform/clock.h"
#include "platform/dispatcher.h"
#include "platform/runtime_error.h"

bool WaitFileTimeOk(int /*port*/, int milliseconds) {
    try {
        const platform::Clock& clock = platform::clock();
        int64_t now = clock.nowMs();
        const int64_t deadline = now + milliseconds;
        // A wait of the dispatcher may come back early (a nested wait, a window event); only
        // the clock decides when this one is over.
        while (now < deadline) {
            platform::dispatcher().waitFor(deadline - now, nullptr);
            now = clock.nowMs();
        }
        return true;
    } catch (...) {
        const int number = platform::runtimeErrorNumber(std::current_exception());
        DisplayLine("Interanl Wait File Time Ok  " + std::to_string(number) + ": " +
                    platform::runtimeErrorDescription(number));
        return false;
    }
}
