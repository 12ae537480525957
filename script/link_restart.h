#pragma once
#include <string>

// What the work on a port makes of the link watchdog's restart of its link (after a reset, at the
// end of a download, after a failed write). A script waits for the restart before its next line;
// an unattended run that a good download ends waits for it before it ends. A link that does not
// come back fails them, on the line that restarted it, for the port's reason.

// Ends the auto-mode run once the restart of the port's link is over: with success when the link
// is back, as failed when it is not. At once when no restart is under way.
void EndAutoRunWithRestart(int port);

// The restart of the port's link has ended: the link is open again (`reopened`), or the watchdog
// gave up, `reason` telling why the last attempt failed.
void LinkRestartEnded(int port, bool reopened, const std::string& reason);
