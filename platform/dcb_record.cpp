/*
 * Reads and writes fields byte by byte in little-endian order. Bits of the flags word are changed
 * by reading the word, masking it and writing it back.
 */
#include "platform/dcb_record.h"

namespace platform {

DcbRecord::DcbRecord() { setU32(kDcbLength, kSize); }

uint16_t DcbRecord::u16(Field field) const {
    // Low byte first: bytes 0x1C and 0x00 read as 28.
    return static_cast<uint16_t>(bytes_[field] | (bytes_[field + 1] << 8));
}

uint32_t DcbRecord::u32(Field field) const {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(bytes_[field + i]) << (8 * i);
    return value;
}

void DcbRecord::setU16(Field field, uint16_t value) {
    bytes_[field] = static_cast<uint8_t>(value);
    bytes_[field + 1] = static_cast<uint8_t>(value >> 8);
}

void DcbRecord::setU32(Field field, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
        bytes_[field + i] = static_cast<uint8_t>(value >> (8 * i));
}

void DcbRecord::setFlag(FlagBit bit, bool on) {
    const uint32_t flags = u32(kFlags) & ~static_cast<uint32_t>(bit);
    setU32(kFlags, on ? flags | bit : flags);
}

void DcbRecord::setTwoBits(unsigned shift, unsigned value) {
    // The value is cut to two bits. Example: shift 12 with value 2 clears bit 12 and sets bit 13.
    const uint32_t flags = u32(kFlags) & ~(3u << shift);
    setU32(kFlags, flags | ((value & 3u) << shift));
}

} // namespace platform
