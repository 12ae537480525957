/*
 * Builds the bytes the simulated model sends and registers them as rules on a SimPrinter: the
 * 17-byte identity reply, a fixed version reply and the configuration image. The image is two
 * zero-filled 256-byte blocks with fields written at fixed offsets, framed by fixed header bytes
 * and a closing CR LF.
 */
#include "tests/sim/model_printer.h"

#include <cstdint>

namespace sim {

namespace {

constexpr size_t kIdentityLength = 16; // before the closing zero
constexpr size_t kBlockLength = 256;

// Writes the low `bytes` bytes of value, lowest first; 123456 in 4 bytes gives 40 E2 01 00.
void putLittleEndian(std::string& block, size_t at, uint32_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        block[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::string configurationImage(const std::string& model) {
    std::string first(kBlockLength, '\0');
    std::string name = model.substr(0, 8);
    name.resize(8, ' ');
    first.replace(0, 8, name);
    first.replace(8, 8, "SIM00042");
    first[16] = 3;
    first[17] = 1;
    first[18] = 2;
    first[19] = 1;
    putLittleEndian(first, 20, 123456, 4);
    first.replace(24, 3, "\x01\xA0\xFF");
    std::string second(kBlockLength, '\0');
    putLittleEndian(second, 0, 4321, 2);
    return std::string("\x1E\x4E\x56", 3) + first + std::string("\x1E\x4E\x56\x02\x00", 5) + second +
           "\r\n";
}

std::string identityReply(const std::string& model) {
    std::string identity = "_" + model + " SIMULATOR";
    // Pads with blanks to 16 characters or cuts longer text, so "_M420 SIMULATOR" (15 characters)
    // gets one blank before the zero.
    identity.resize(kIdentityLength, ' ');
    return identity + std::string(1, '\0');
}

void addModelRules(SimPrinter& printer, const std::string& model) {
    printer.addRule(std::string("\x1D\x49\x40\x27", 4), identityReply(model));
    printer.addRule(std::string("\x1D\x49\x40\xA3", 4), std::string("\x02" "4.50\0", 6));
    printer.addRule(kConfigurationRequest, configurationImage(model));
}

} // namespace sim
