#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace imagingtest {

inline const std::string kFixtures = IMAGING_FIXTURES;

// The end-of-line code of Group 3 coding.
inline const std::string kEol = "000000000001";

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readFixture(const std::string& name) { return readFile(kFixtures + "/" + name); }

// Bytes in upper-case hex, two digits each, no blanks.
inline std::string hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

// "0101 1100" -> bytes, most significant bit first; the last byte is filled with zeros, which
// read as fill and then as the end of the strip.
inline std::string bitsToBytes(const std::string& bits) {
    std::string bytes;
    int count = 0;
    for (const char bit : bits) {
        if (bit != '0' && bit != '1')
            continue;
        if (count % 8 == 0)
            bytes += '\0';
        if (bit == '1')
            bytes.back() = static_cast<char>(bytes.back() | (0x80 >> (count % 8)));
        ++count;
    }
    return bytes;
}

} // namespace imagingtest
