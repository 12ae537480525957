/*
 * Ties the end of an auto-mode run to the restart of its port's link. EndAutoRunWithRestart ends
 * the run at once or sets RunEndsWithRestart. LinkRestartEnded then reads and clears that flag,
 * ends the run when the link is back, and otherwise stops the port's work and fails the run.
 */
#include "script/link_restart.h"

#include "engine_state/port_state.h"
#include "portmgr/startup_ini.h"
#include "script/engine_procedures.h"
#include "script/script_support.h"

void EndAutoRunWithRestart(int port) {
    if (!AutoMode)
        return;
    if (!LinkRecoveryUnderWay(port)) {
        UnloadMainFormInAutoMode();
        return;
    }
    portWork(port).RunEndsWithRestart = true;
}

void LinkRestartEnded(int port, bool reopened, const std::string& reason) {
    if (!isPortNumber(port))
        return;
    PortWorkEntry& work = portWork(port);
    const bool runEnds = work.RunEndsWithRestart;
    // The flag is cleared first, so a later restart does not end the run a second time.
    work.RunEndsWithRestart = false;
    if (reopened) {
        if (runEnds)
            UnloadMainFormInAutoMode();
        return;
    }
    // The script that waits for the link, or the download on it, stops on its line.
    if (work.hasWork())
        work.stop(reason);
    if (runEnds)
        FailAutoRunOnLink(port, reason);
}
