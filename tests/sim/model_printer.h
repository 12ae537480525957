#pragma once
#include <string>

#include "tests/sim/sim_printer.h"

namespace sim {

// What a fetch script sends to have the printer send its configuration memory.
inline const std::string kConfigurationRequest("\x1B\x4E\x56", 3);

// A printer model whose configuration can be read out: its identity (1D 49 40 27, 17 bytes: "_",
// the model name, " SIMULATOR", blanks, a closing zero), its firmware version (1D 49 40 A3, 6
// bytes: 02, the version "4.50", a closing zero) and its configuration memory image on
// kConfigurationRequest.
void addModelRules(SimPrinter& printer, const std::string& model);

// The model's answer to the identity query, as addModelRules gives it.
std::string identityReply(const std::string& model);

// The configuration memory of the model as the printer sends it, 522 bytes: a 3-byte header, a
// first block of 256 bytes, 5 bytes between the blocks, a second block of 256 bytes and 2 closing
// bytes. The first block holds, from byte 0: the model name (8 characters, blank-padded), the
// serial number "SIM00042", the baud-rate code 3 (0 9600, 1 19200, 2 38400, 3 115200), the
// flow-control code 1 (0 DTR, 1 XON/XOFF), the print density 2, the auto cutter 1 (on), the lines
// printed 123456 (4 bytes, low byte first) and the option bytes 01 A0 FF; the second block opens
// with the cuts made, 4321 (2 bytes, low byte first).
std::string configurationImage(const std::string& model);

} // namespace sim
