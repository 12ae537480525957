// Fuzz target for the packet buffer of a native USB read pipe: reads of any size the reader asks
// for, on an endpoint of any packet size, each transfer bringing whatever the device sends. No
// byte is lost, doubled or reordered, and no transfer asks for less than a whole packet.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/reply_input.h"
#include "platform/usb_packet_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReplyInput input(data, size);
    // The endpoint's size as its descriptor gives it (11 bits), or none.
    const int packetSize = static_cast<int>(input.upTo(0x800)) - 1;
    const int packet = packetSize > 0 ? packetSize : 64;
    platform::UsbPacketBuffer packets(packetSize);

    std::string sent;
    std::string handedOut;
    while (!input.empty()) {
        // The reader's request: 1 to 1024 bytes.
        const int wanted = 1 + static_cast<int>(input.upTo(1023));
        std::string buffer(static_cast<size_t>(wanted), '\0');
        int got = 0;
        if (!packets.empty()) {
            got = packets.take(buffer.data(), wanted);
        } else {
            const int transfer = packets.transferSize(wanted);
            check(transfer >= wanted && transfer >= packet && transfer % packet == 0);
            std::string arrived = input.piece();
            if (arrived.size() > static_cast<size_t>(transfer))
                arrived.resize(static_cast<size_t>(transfer));
            sent += arrived;
            packets.keep(reinterpret_cast<const unsigned char*>(arrived.data()),
                         static_cast<int>(arrived.size()));
            got = packets.take(buffer.data(), wanted);
        }
        check(got >= 0 && got <= wanted);
        handedOut.append(buffer, 0, static_cast<size_t>(got));
    }
    while (!packets.empty()) {
        char rest[64];
        handedOut.append(rest, static_cast<size_t>(packets.take(rest, sizeof rest)));
    }
    check(handedOut == sent);
    return 0;
}
