#pragma once

// The Reset button of the lean build: in mode "USB" sends the printer's reset command 1D FF
// through the USB module, showing each step ("Opening USB Port", "Sending Reset to USB Port",
// "Closing USB Port") and the reason when the open or the write fails. While a send runs it
// shows "Port active, send aborted" and sends nothing; in any other mode it does nothing.
void SendUsbReset();
