#pragma once
// When the simulated printer received the bytes of what was sent to it.
#include <cstddef>
#include <cstdint>

#include "tests/sim/sim_printer.h"

// The steady-clock millisecond at which the printer received the byte at offset `offset` of all
// it received; -1 when it has not received it.
int64_t receiptMs(const sim::SimPrinter& printer, size_t offset);

// Seconds between the printer's receipt of the byte at offset `from` and of the byte at offset
// `to`; -1 when it has not received both.
double printerSeconds(const sim::SimPrinter& printer, size_t from, size_t to);
