/*
 * Tests the platform's USB helpers without a device. Native enumeration and pipe opening report
 * their error codes. A transfer that meets a halt has the halt cleared and is tried once more. A
 * packet buffer rounds requests up to whole packets and keeps a packet's surplus for later reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/usb_halt_retry.h"
#include "platform/usb_native_backend.h"
#include "platform/usb_packet_buffer.h"
#include "platform/win_error.h"

namespace {

TEST(UsbNativeBackend, EnumerationWithoutAMatchingDeviceEndsWith259) {
    // No device on a test machine carries this vendor id.
    platform::UsbNativeBackend backend({0xfffe});
    std::string path;
    // Asking for the first interface fails when none matches, and lastError gives the
    // no-more-items code.
    EXPECT_FALSE(backend.interfaces().path(0, path));
    EXPECT_EQ(platform::lastError(), platform::kErrorNoMoreItems);

    // A pipe path for a device that is not present gives nullptr and file-not-found.
    EXPECT_EQ(backend.openPipe("\\\\?\\usb#vid_fffe&pid_0001#1-1#"
                               "{c12127c7-8258-4929-8574-4278b946cd69}\\PIPE01"),
              nullptr);
    EXPECT_EQ(platform::lastError(), platform::kErrorFileNotFound);
}

TEST(UsbHaltRetry, AHaltedEndpointIsClearedAndTheTransferTriedOnceMore) {
    // Each case: the outcomes the transfers give in turn ("halt" or "ok"), whether clearing the
    // halt works, and what the caller gets, after how many transfers and clears.
    const struct {
        std::vector<std::string> outcomes;
        bool clearWorks;
        std::string result;
        int transfers, clears;
    } cases[] = {
        {{"ok"}, true, "ok", 1, 0},
        {{"halt", "ok"}, true, "ok", 2, 1},
        {{"halt", "halt"}, true, "halt", 2, 1},
        {{"halt", "ok"}, false, "halt", 1, 1},
    };
    // In the last case, a failed clear returns the halt without a second transfer.
    for (const auto& c : cases) {
        int transfers = 0, clears = 0;
        // transfers++ indexes the outcome list, so each case's list must hold at least as many
        // entries as its expected transfers.
        const std::string result = platform::retryOnceAfterHalt(
            [&] { return c.outcomes[static_cast<size_t>(transfers++)]; },
            [](const std::string& outcome) { return outcome == "halt"; },
            [&] {
                ++clears;
                return c.clearWorks;
            });
        SCOPED_TRACE(c.outcomes.front() + (c.clearWorks ? ", clear works" : ", clear fails"));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(transfers, c.transfers);
        EXPECT_EQ(clears, c.clears);
    }
}

TEST(UsbPacketBuffer, TransfersAskForWholePackets) {
    const platform::UsbPacketBuffer packets(64);
    const struct {
        int wanted, length;
    } cases[] = {{1, 64}, {64, 64}, {65, 128}, {512, 512}, {1024, 1024}, {0, 64}};
    // Requests round up to a multiple of the 64-byte packet: 65 gives 128, and 0 still gives one
    // packet.
    for (const auto& c : cases)
        EXPECT_EQ(packets.transferSize(c.wanted), c.length) << c.wanted;
}

TEST(UsbPacketBuffer, SurplusOfAPacketWaitsForTheNextRead) {
    platform::UsbPacketBuffer packets(8);
    const unsigned char packet[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    packets.keep(packet, 8);
    char buffer[8];
    // take returns the count it copied: 3 the first time, then the remaining 5 even though 8 were
    // asked, then 0 once the buffer is empty.
    ASSERT_EQ(packets.take(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_FALSE(packets.empty());
    ASSERT_EQ(packets.take(buffer, 8), 5);
    EXPECT_EQ(std::string(buffer, 5), "defgh");
    EXPECT_TRUE(packets.empty());
    EXPECT_EQ(packets.take(buffer, 8), 0);
}

} // namespace
