#pragma once

// The printer reset and the USB link restart that follows every reset and every boot or flash
// download. A reset drops the printer off the bus, so the port is marked OFF while it restarts
// and opened again through the USB printer class.

// Sends 1D FF with fresh receive state (Abort cleared first), then ResetCleanup.
void ResetPrinter();

// Waits 800 ms, marks the port line OFF, waits 8 s, opens the port again and marks the line ON:
// the link restart after the printer was reset. A port that does not open again shows why, notes
// it as the run's failure ("port <PortSetting>: <PortErrText>", the line now OFF) and sets Abort:
// the step that reset the printer fails.
void RestartLinkAfterReset();

// RestartLinkAfterReset, then PortBusy cleared and ResetEndedRun set, so that a command file
// stops after a reset, a boot or a flash download; the run does not count as failed for it
// unless the link did not come back.
void ResetCleanup();

// Checks that the USB port object is there: "Port Error.  Has Port been selected?" and Abort
// when it is not.
void CheckPort();
