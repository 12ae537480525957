#include "program/program_entry.h"

#include <unistd.h>

#include <cstdio>

#include "console_line/run_exit.h"
#include "platform/dispatcher.h"
#include "platform/paths.h"
#include "portmgr/port_shutdown.h"
#include "script/engine_pass.h"

void endProcess(int code) {
    {
        // No engine pass starts new work while the last writes go out; what the engine had
        // queued is handed to the ports first.
        const EngineHold hold;
        platform::dispatcher().waitFor(kEndDeliveryMs, [] { return WriteQueuedWrites(); });
        DeliverWritesAndClosePorts();
    }
    const RunExit recorded = RecordedRunExit();
    if (code == 0 && recorded != RunExit::Succeeded) {
        code = static_cast<int>(recorded);
        std::fprintf(stderr, "%s: %s\n", platform::Paths::programName().c_str(), RecordedRunFailure().c_str());
    }
    std::fflush(nullptr);
    // The ports are closed and nothing is pending: the window system and the threads it keeps
    // need no orderly unwinding from wherever the end was asked for.
    ::_exit(code);
}

std::string commandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}
