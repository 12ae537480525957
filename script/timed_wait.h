#pragma once

// Waits `milliseconds` while the window system and posted work are served, and returns true once
// that time has passed on the clock; nothing else ends it early, and the port does not change
// it. 0 or less returns at once. False only when an error escapes work run during the wait; the
// console then shows "Interanl Wait File Time Ok " with the error.
bool WaitFileTimeOk(int port, int milliseconds);
