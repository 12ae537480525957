#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// The device control block that GetCommState and SetCommState exchange: 28 bytes, little-endian,
// fields in the documented Win32 order. Serial settings travel between the ports and the comm
// device in this form.
class DcbRecord {
public:
    static constexpr size_t kSize = 28;
    using Bytes = std::array<uint8_t, kSize>;

    // Byte offsets of the fields.
    enum Field : size_t {
        kDcbLength = 0,  // 32-bit
        kBaudRate = 4,   // 32-bit
        kFlags = 8,      // 32-bit, the bits below
        kReserved = 12,  // 16-bit
        kXonLim = 14,    // 16-bit
        kXoffLim = 16,   // 16-bit
        kByteSize = 18,  // 8-bit from here on
        kParity = 19,
        kStopBits = 20,
        kXonChar = 21,
        kXoffChar = 22,
        kErrorChar = 23,
        kEofChar = 24,
        kEvtChar = 25,
        kReserved1 = 26, // 16-bit
    };

    // One-bit fields of the flags word.
    enum FlagBit : uint32_t {
        kBinary = 1u << 0,
        kParityCheck = 1u << 1,
        kOutxCtsFlow = 1u << 2,
        kOutxDsrFlow = 1u << 3,
        kDsrSensitivity = 1u << 6,
        kTxContinueOnXoff = 1u << 7,
        kOutX = 1u << 8,
        kInX = 1u << 9,
        kErrorCharReplace = 1u << 10,
        kNullStrip = 1u << 11,
        kAbortOnError = 1u << 14,
    };
    // Two-bit fields of the flags word: their lowest bit.
    static constexpr unsigned kDtrControlShift = 4;
    static constexpr unsigned kRtsControlShift = 12;

    // Values of the fields with a fixed meaning.
    enum Parity : uint8_t { kNoParity = 0, kOddParity = 1, kEvenParity = 2, kMarkParity = 3, kSpaceParity = 4 };
    enum StopBits : uint8_t { kOneStopBit = 0, kOne5StopBits = 1, kTwoStopBits = 2 };
    enum LineControl : unsigned { kControlDisable = 0, kControlEnable = 1, kControlHandshake = 2, kRtsToggle = 3 };

    // DCBlength 28, everything else 0.
    DcbRecord();

    const Bytes& bytes() const { return bytes_; }
    void setBytes(const Bytes& bytes) { bytes_ = bytes; }

    uint8_t u8(Field field) const { return bytes_[field]; }
    uint16_t u16(Field field) const;
    uint32_t u32(Field field) const;
    void setU8(Field field, uint8_t value) { bytes_[field] = value; }
    void setU16(Field field, uint16_t value);
    void setU32(Field field, uint32_t value);

    bool flag(FlagBit bit) const { return (u32(kFlags) & bit) != 0; }
    void setFlag(FlagBit bit, bool on);
    // A two-bit field of the flags word, by its lowest bit.
    unsigned twoBits(unsigned shift) const { return (u32(kFlags) >> shift) & 3u; }
    void setTwoBits(unsigned shift, unsigned value);

private:
    Bytes bytes_{};
};

} // namespace platform
