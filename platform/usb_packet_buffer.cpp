/*
 * Sizes bulk IN transfers in whole packets and holds the surplus bytes of a transfer in a string
 * until later reads take them, oldest first.
 */
#include "platform/usb_packet_buffer.h"

#include <algorithm>

namespace platform {

UsbPacketBuffer::UsbPacketBuffer(int packetSize) : packetSize_(packetSize > 0 ? packetSize : 64) {}

int UsbPacketBuffer::transferSize(int wanted) const {
    // Rounds up: with 64-byte packets, 100 wanted gives 2 packets (128 bytes), and 0 or less still
    // gives one packet.
    const int packets = std::max(1, (wanted + packetSize_ - 1) / packetSize_);
    return packets * packetSize_;
}

void UsbPacketBuffer::keep(const unsigned char* data, int count) {
    if (count > 0)
        kept_.append(reinterpret_cast<const char*>(data), static_cast<size_t>(count));
}

int UsbPacketBuffer::take(char* buffer, int size) {
    const size_t count = std::min(kept_.size(), static_cast<size_t>(std::max(size, 0)));
    kept_.copy(buffer, count);
    kept_.erase(0, count);
    return static_cast<int>(count);
}

} // namespace platform
