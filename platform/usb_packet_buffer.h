#pragma once
#include <string>

namespace platform {

// Bulk IN transfers must ask for whole packets, or a device that sends a full packet overflows
// the transfer. A read that wants fewer bytes than a packet brought keeps the rest here and hands
// it out at the next read.
class UsbPacketBuffer {
public:
    explicit UsbPacketBuffer(int packetSize);

    // The transfer length for a read of `wanted` bytes: whole packets, at least one.
    int transferSize(int wanted) const;

    // Keeps `count` bytes that a transfer brought.
    void keep(const unsigned char* data, int count);

    // Moves up to `size` kept bytes into `buffer`, oldest first; returns how many.
    int take(char* buffer, int size);

    bool empty() const { return kept_.empty(); }

private:
    int packetSize_;
    std::string kept_;
};

} // namespace platform
