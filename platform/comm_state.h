#pragma once
#include <optional>

#include "platform/dcb_record.h"
#include "platform/serial_line.h"

namespace platform {

// What a device control block asks of a Linux terminal.
struct TerminalPlan {
    serial_line::LineSettings line;
    std::optional<bool> dtr;    // raise or lower DTR; nullopt: leave it
    std::optional<bool> rts;    // raise or lower RTS; nullopt: the kernel drives it (handshake)
    bool dsrOutputFlow = false; // output waits while DSR is off (done by the comm device)
};

// The plan for `record`; nullopt when the record asks for what a serial line cannot do (a byte
// size outside 5 to 8, parity or stop-bit codes outside their range, 1.5 stop bits with more than
// 5 data bits, 2 stop bits with 5, a baud rate of 0).
//
// Linux has one flag for RTS/CTS flow in both directions: it is set when CTS output flow or the
// RTS handshake is asked for. It has no DTR/DSR flow: DTR handshake keeps DTR raised, and DSR
// output flow is left to the device. RTS toggle keeps RTS raised.
std::optional<TerminalPlan> terminalPlanFor(const DcbRecord& record);

// The record with what the terminal reports put in: rate, byte size, parity, stop bits, XON/XOFF
// and RTS/CTS flow (when the terminal's flag no longer matches the record). Every field the
// terminal does not hold keeps its value.
void mergeLineSettings(DcbRecord& record, const serial_line::LineSettings& line);

} // namespace platform
