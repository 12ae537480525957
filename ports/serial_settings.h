#pragma once
#include <cstdint>
#include <string>

#include "platform/dcb_record.h"

namespace platform {
class CommDevice;
}

// The line settings of a serial or parallel port as one device control block, each field a
// property. Properties with a fixed set of legal values refuse any other value by throwing a
// platform::RuntimeError (number kRefusedValue, the text below) and keep the record unchanged;
// the port manager traps it in its own error handling, as it does any run-time error.
//
//   BaudRate      110 300 600 1200 2400 4800 9600 14400 19200 38400 56000 57600 115200
//                 128000 256000                          "Invalid baud rate"
//   fDtrControl   0 to 2                                 "Invalid fDtrControl setting"
//   fRtsControl   0 to 3                                 "Invalid fRtsControl setting"
//   ByteSize      4 to 8                                 "Invalid Byte size setting"
//   Parity        0 to 4                                 "Invalid Parity setting"
//   StopBits      0 to 2                                 "Invalid Stop bits"
class clsDCB {
public:
    static constexpr int kRefusedValue = -2147190504; // 0x80047918

    clsDCB() = default; // DCBlength 28, every other field 0

    // Every default of a freshly opened port: binary, CTS and DSR output flow, DTR and RTS
    // handshake, XON/XOFF off with limits 256 and characters 17/19, 8 data bits, no parity, one
    // stop bit, error character "?", end-of-file 26, 115200 baud. The reserved fields keep their
    // values.
    void SetDefaults();

    int32_t BaudRate() const;
    void BaudRate(int32_t value);

    bool fBinary() const { return record_.flag(platform::DcbRecord::kBinary); }
    void fBinary(bool on) { record_.setFlag(platform::DcbRecord::kBinary, on); }
    bool fParity() const { return record_.flag(platform::DcbRecord::kParityCheck); }
    void fParity(bool on) { record_.setFlag(platform::DcbRecord::kParityCheck, on); }
    bool fOutxCtsFlow() const { return record_.flag(platform::DcbRecord::kOutxCtsFlow); }
    void fOutxCtsFlow(bool on) { record_.setFlag(platform::DcbRecord::kOutxCtsFlow, on); }
    bool fOutxDsrFlow() const { return record_.flag(platform::DcbRecord::kOutxDsrFlow); }
    void fOutxDsrFlow(bool on) { record_.setFlag(platform::DcbRecord::kOutxDsrFlow, on); }

    int16_t fDtrControl() const;
    void fDtrControl(int16_t value);

    bool fDsrSensitivity() const { return record_.flag(platform::DcbRecord::kDsrSensitivity); }
    void fDsrSensitivity(bool on) { record_.setFlag(platform::DcbRecord::kDsrSensitivity, on); }
    bool fTXContinueOnXoff() const { return record_.flag(platform::DcbRecord::kTxContinueOnXoff); }
    void fTXContinueOnXoff(bool on) { record_.setFlag(platform::DcbRecord::kTxContinueOnXoff, on); }
    bool fOutX() const { return record_.flag(platform::DcbRecord::kOutX); }
    void fOutX(bool on) { record_.setFlag(platform::DcbRecord::kOutX, on); }
    bool fInX() const { return record_.flag(platform::DcbRecord::kInX); }
    void fInX(bool on) { record_.setFlag(platform::DcbRecord::kInX, on); }
    bool fErrorChar() const { return record_.flag(platform::DcbRecord::kErrorCharReplace); }
    void fErrorChar(bool on) { record_.setFlag(platform::DcbRecord::kErrorCharReplace, on); }
    bool fNull() const { return record_.flag(platform::DcbRecord::kNullStrip); }
    void fNull(bool on) { record_.setFlag(platform::DcbRecord::kNullStrip, on); }

    int16_t fRtsControl() const;
    void fRtsControl(int16_t value);

    bool fAbortOnError() const { return record_.flag(platform::DcbRecord::kAbortOnError); }
    void fAbortOnError(bool on) { record_.setFlag(platform::DcbRecord::kAbortOnError, on); }

    // Signed as properties, unsigned in the record: a negative value is stored as its 16 bits.
    int16_t XonLim() const { return static_cast<int16_t>(record_.u16(platform::DcbRecord::kXonLim)); }
    void XonLim(int16_t value) { record_.setU16(platform::DcbRecord::kXonLim, static_cast<uint16_t>(value)); }
    int16_t XoffLim() const { return static_cast<int16_t>(record_.u16(platform::DcbRecord::kXoffLim)); }
    void XoffLim(int16_t value) { record_.setU16(platform::DcbRecord::kXoffLim, static_cast<uint16_t>(value)); }

    uint8_t ByteSize() const { return record_.u8(platform::DcbRecord::kByteSize); }
    void ByteSize(uint8_t value);
    uint8_t Parity() const { return record_.u8(platform::DcbRecord::kParity); }
    void Parity(uint8_t value);
    uint8_t StopBits() const { return record_.u8(platform::DcbRecord::kStopBits); }
    void StopBits(uint8_t value);

    // One character whose code is the field; a let stores the code of the first character given
    // and an empty text changes nothing.
    std::string XonChar() const { return character(platform::DcbRecord::kXonChar); }
    void XonChar(const std::string& value) { setCharacter(platform::DcbRecord::kXonChar, value); }
    std::string XoffChar() const { return character(platform::DcbRecord::kXoffChar); }
    void XoffChar(const std::string& value) { setCharacter(platform::DcbRecord::kXoffChar, value); }
    std::string ErrorChar() const { return character(platform::DcbRecord::kErrorChar); }
    void ErrorChar(const std::string& value) { setCharacter(platform::DcbRecord::kErrorChar, value); }
    std::string EofChar() const { return character(platform::DcbRecord::kEofChar); }
    void EofChar(const std::string& value) { setCharacter(platform::DcbRecord::kEofChar, value); }
    std::string EvtChar() const { return character(platform::DcbRecord::kEvtChar); }
    void EvtChar(const std::string& value) { setCharacter(platform::DcbRecord::kEvtChar, value); }

    // Reads the device's settings into the whole record; false when the device is not open (no
    // system call then) or the call fails. Never throws.
    bool GetCommState(platform::CommDevice& device);
    // Applies the whole record to the device; false as GetCommState.
    bool SetCommState(platform::CommDevice& device);

    const platform::DcbRecord& record() const { return record_; }

private:
    std::string character(platform::DcbRecord::Field field) const;
    void setCharacter(platform::DcbRecord::Field field, const std::string& value);

    platform::DcbRecord record_;
};
