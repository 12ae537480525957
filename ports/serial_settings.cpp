/*
 * Holds one device control block and checks each constrained setting before it reaches the record.
 * Setters call refuse, which throws before anything is written, so a refused value leaves the
 * record unchanged. SetDefaults fills the record with a fixed set of legal values. GetCommState
 * copies the device's block in and SetCommState sends the whole record out, both turning failure
 * or an exception into false.
 */
#include "ports/serial_settings.h"

#include <algorithm>
#include <array>

#include "platform/comm_device.h"
#include "platform/runtime_error.h"

using platform::DcbRecord;

namespace {

// Only these exact rates pass; 115201 or 0 is refused.
constexpr std::array<int32_t, 15> kBaudRates = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                                19200, 38400, 56000, 57600, 115200, 128000, 256000};

// Carries kRefusedValue and the text out to the caller's error handling.
[[noreturn]] void refuse(const char* text) { throw platform::RuntimeError(clsDCB::kRefusedValue, text); }

} // namespace

void clsDCB::SetDefaults() {
    fBinary(true);
    fParity(false);
    fOutxCtsFlow(true);
    fOutxDsrFlow(true);
    fDtrControl(DcbRecord::kControlHandshake);
    fDsrSensitivity(false);
    fTXContinueOnXoff(false);
    fOutX(false);
    fInX(false);
    fErrorChar(false);
    fNull(false);
    fRtsControl(DcbRecord::kControlHandshake);
    fAbortOnError(false);
    XonLim(256);
    XoffLim(256);
    ByteSize(8);
    Parity(DcbRecord::kNoParity);
    StopBits(DcbRecord::kOneStopBit);
    // The character fields are written as codes straight into the record, not through the
    // one-character text setters.
    record_.setU8(DcbRecord::kXonChar, 17);
    record_.setU8(DcbRecord::kXoffChar, 19);
    record_.setU8(DcbRecord::kErrorChar, '?');
    record_.setU8(DcbRecord::kEofChar, 26);
    record_.setU8(DcbRecord::kEvtChar, 0);
    // Every value in SetDefaults passes its check, so it does not throw.
    BaudRate(115200);
}

int32_t clsDCB::BaudRate() const { return static_cast<int32_t>(record_.u32(DcbRecord::kBaudRate)); }

void clsDCB::BaudRate(int32_t value) {
    if (std::find(kBaudRates.begin(), kBaudRates.end(), value) == kBaudRates.end())
        refuse("Invalid baud rate");
    record_.setU32(DcbRecord::kBaudRate, static_cast<uint32_t>(value));
}

int16_t clsDCB::fDtrControl() const { return static_cast<int16_t>(record_.twoBits(DcbRecord::kDtrControlShift)); }

// DTR and RTS each take two bits, yet DTR accepts only 0 to 2 while RTS accepts 0 to 3.
void clsDCB::fDtrControl(int16_t value) {
    if (value < 0 || value > 2)
        refuse("Invalid fDtrControl setting");
    record_.setTwoBits(DcbRecord::kDtrControlShift, static_cast<unsigned>(value));
}

int16_t clsDCB::fRtsControl() const { return static_cast<int16_t>(record_.twoBits(DcbRecord::kRtsControlShift)); }

void clsDCB::fRtsControl(int16_t value) {
    if (value < 0 || value > 3)
        refuse("Invalid fRtsControl setting");
    record_.setTwoBits(DcbRecord::kRtsControlShift, static_cast<unsigned>(value));
}

void clsDCB::ByteSize(uint8_t value) {
    if (value < 4 || value > 8)
        refuse("Invalid Byte size setting");
    record_.setU8(DcbRecord::kByteSize, value);
}

void clsDCB::Parity(uint8_t value) {
    // The value is unsigned, so only the upper bound needs checking.
    if (value > 4)
        refuse("Invalid Parity setting");
    record_.setU8(DcbRecord::kParity, value);
}

void clsDCB::StopBits(uint8_t value) {
    if (value > 2)
        refuse("Invalid Stop bits");
    record_.setU8(DcbRecord::kStopBits, value);
}

std::string clsDCB::character(DcbRecord::Field field) const {
    // Always one character, even for code 0: the default EvtChar reads back as a one-character
    // text holding code 0, not as an empty text.
    return std::string(1, static_cast<char>(record_.u8(field)));
}

void clsDCB::setCharacter(DcbRecord::Field field, const std::string& value) {
    // Only the first byte counts, so "AB" stores the code of "A".
    if (!value.empty())
        record_.setU8(field, static_cast<uint8_t>(value.front()));
}

bool clsDCB::GetCommState(platform::CommDevice& device) {
    try {
        // The block is read into a local copy, so a failed call leaves record_ as it was.
        DcbRecord read;
        if (!device.isOpen() || !device.getState(read))
            return false;
        record_ = read;
        return true;
    } catch (...) {
        return false;
    }
}

bool clsDCB::SetCommState(platform::CommDevice& device) {
    try {
        return device.isOpen() && device.setState(record_);
    } catch (...) {
        return false;
    }
}
