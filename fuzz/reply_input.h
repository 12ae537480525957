#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A fuzz input read front to back as the choices of a run and the bytes a printer sends: small
// numbers for the choices, then the reply cut into pieces whose sizes the input gives too, the
// way a reader thread hands blocks over. An input that runs out reads as zeros and empty pieces.
class ReplyInput {
public:
    ReplyInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }

    uint8_t byte() { return empty() ? 0 : data_[at_++]; }

    // A number from 0 to `most`.
    uint32_t upTo(uint16_t most) {
        const uint32_t raw = uint32_t{byte()} | uint32_t{byte()} << 8;
        return raw % (uint32_t{most} + 1);
    }

    // A 32-bit number taken whole from the input: sizes and counts as a printer could send them.
    int32_t whole() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t{byte()} << (8 * i);
        return static_cast<int32_t>(value);
    }

    // The next piece: a size byte (1 to 64, or up to 1024 for a size byte of 255), then that
    // many bytes, fewer where the input ends.
    std::string piece() {
        const uint8_t code = byte();
        const size_t wanted = code == 255 ? 1 + upTo(1023) : 1 + code % 64;
        const size_t count = std::min(wanted, size_ - std::min(at_, size_));
        std::string bytes(reinterpret_cast<const char*>(data_ + at_), count);
        at_ += count;
        return bytes;
    }

    // The rest of the input as pieces.
    std::vector<std::string> pieces() {
        std::vector<std::string> all;
        while (!empty()) {
            std::string next = piece();
            if (!next.empty())
                all.push_back(std::move(next));
        }
        return all;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
