#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

// The bits of one strip, most significant bit of each byte first, read a word at a time. Bits
// past the end of the strip read as zeros; bitsLeft tells how many real ones remain.
class StripBits {
public:
    explicit StripBits(std::string_view bytes)
        : bytes_(reinterpret_cast<const uint8_t*>(bytes.data())), size_(bytes.size()),
          bitCount_(uint64_t{bytes.size()} * 8) {}

    // The next `count` bits (1 to 57) as a number, without taking them.
    uint32_t peek(int count) const {
        return static_cast<uint32_t>((wordAt(position_ >> 3) << (position_ & 7)) >> (64 - count));
    }

    void skip(int count) { position_ += static_cast<uint64_t>(count); }

    uint64_t bitsLeft() const { return position_ < bitCount_ ? bitCount_ - position_ : 0; }

    // Takes zeros up to and including the next one bit, and returns how many zeros there were;
    // -1 when the strip ends first (every bit is then taken).
    int64_t skipPastNextOne() {
        const uint64_t start = position_;
        while (position_ < bitCount_) {
            const uint64_t word = wordAt(position_ >> 3) << (position_ & 7);
            if (word != 0) {
                position_ += static_cast<uint64_t>(__builtin_clzll(word));
                if (position_ >= bitCount_)
                    break;
                ++position_;
                return static_cast<int64_t>(position_ - 1 - start);
            }
            position_ += 64 - (position_ & 7);
        }
        position_ = bitCount_;
        return -1;
    }

private:
    // The eight bytes from `index` on as one big-endian number, zeros past the end.
    uint64_t wordAt(uint64_t index) const {
        uint64_t word = 0;
        if (index + 8 <= size_) {
            std::memcpy(&word, bytes_ + index, 8);
            return __builtin_bswap64(word);
        }
        for (uint64_t i = 0; i < 8; ++i)
            word = word << 8 | (index + i < size_ ? bytes_[index + i] : 0u);
        return word;
    }

    const uint8_t* bytes_;
    uint64_t size_;
    uint64_t bitCount_;
    uint64_t position_ = 0;
};
