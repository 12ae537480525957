#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace imagingtest {

// One directory entry as it is stored: tag, type, count and the raw 32-bit value field.
struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;
};

inline Entry longEntry(uint16_t tag, uint32_t value) { return {tag, 4, 1, value}; }
// A SHORT sits in the first two bytes of the value field.
inline Entry shortEntry(uint16_t tag, uint16_t value) { return {tag, 3, 1, uint32_t{value} << 16}; }

inline void putBigEndian(std::string& bytes, size_t at, uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value & 0xFF);
}

// Builds a big-endian TIFF byte by byte: the header, then data and directories in the order they
// are added. Each directory is linked from the header (the first) or from the directory before.
class TiffBuilder {
public:
    TiffBuilder() : bytes_(std::string("MM\0*", 4) + std::string(4, '\0')) {}

    // Appends `data` and returns its offset.
    uint32_t add(const std::string& data) {
        const auto offset = static_cast<uint32_t>(bytes_.size());
        bytes_ += data;
        return offset;
    }

    // Appends a directory and returns its offset.
    uint32_t addDirectory(const std::vector<Entry>& entries) {
        const auto offset = static_cast<uint32_t>(bytes_.size());
        putBigEndian(bytes_, nextField_, offset, 4);
        std::string directory(2 + 12 * entries.size() + 4, '\0');
        putBigEndian(directory, 0, static_cast<uint32_t>(entries.size()), 2);
        for (size_t i = 0; i < entries.size(); ++i) {
            const size_t at = 2 + 12 * i;
            putBigEndian(directory, at, entries[i].tag, 2);
            putBigEndian(directory, at + 2, entries[i].type, 2);
            putBigEndian(directory, at + 4, entries[i].count, 4);
            putBigEndian(directory, at + 8, entries[i].value, 4);
        }
        nextField_ = offset + 2 + 12 * entries.size();
        bytes_ += directory;
        return offset;
    }

    // Points the last next-directory field (or the header) at `offset`.
    void linkTo(uint32_t offset) { putBigEndian(bytes_, nextField_, offset, 4); }

    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
    size_t nextField_ = 4;
};

// The entries of an image of one strip, its sizes and strip stored as LONG.
inline std::vector<Entry> imageEntries(uint32_t width, uint32_t height, uint32_t stripOffset,
                                       uint32_t stripBytes, uint16_t compression = 1) {
    return {longEntry(256, width), longEntry(257, height), shortEntry(259, compression),
            longEntry(273, stripOffset), longEntry(279, stripBytes)};
}

} // namespace imagingtest
