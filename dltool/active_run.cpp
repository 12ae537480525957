/*
 * Counts live ActiveRun objects; RefuseWhileBusy refuses while that count is above zero or
 * PortBusy is set.
 */
#include "dltool/active_run.h"

#include "dltool/display.h"
#include "dltool/dl_globals.h"

namespace {
int activeRuns = 0;
} // namespace

bool RefuseWhileBusy() {
    if (activeRuns == 0 && !PortBusy)
        return false;
    Display("Port active, send aborted");
    return true;
}

ActiveRun::ActiveRun() { ++activeRuns; }

ActiveRun::~ActiveRun() { --activeRuns; }
