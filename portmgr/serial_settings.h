#pragma once
#include <string>

#include "portmgr/port_table.h"
#include "ports/port_interface.h"

class clsDCB;

// The settings record of a serial or parallel port object; run-time error 91 for a port that
// has none.
clsDCB& settingsRecordOf(PortInterface& port);

// Puts the baud rate of `setting` into `dcb`, and its flow control when that is "DTR" (DTR
// handshake, no XON/XOFF) or "XON" (XON/XOFF, DTR off). False, with the flow left as it was,
// for any other flow. A rate the record refuses raises.
bool putSerialSettings(clsDCB& dcb, const ComSetting& setting);

// The parallel port runs at 9600: puts that into its record and applies it (the result does not
// count, as the port may not be open yet).
void setParallelRate(PortInterface& port);
