#pragma once
// The flash download as the printer sees it, shared by the benchmarks that time it: the image,
// the offsets of its phases in the printer's received bytes, and a bare client that runs the
// handshake directly on a socket or a terminal.
#include <chrono>
#include <cstddef>
#include <string>

#include "tests/sim/sim_printer.h"

namespace flashbench {

constexpr size_t kSectorBytes = 65536;
constexpr size_t kBlockBytes = 256;
constexpr size_t kBlocksPerSector = kSectorBytes / kBlockBytes;
// Bytes the printer receives before the first sector command: enter, top sector, erase.
constexpr size_t kBeforeSectors = 3 + 2 + 2;
// Offset of the first block header: it follows the first sector command.
constexpr size_t kFirstBlockHeader = kBeforeSectors + 3;

// Offset of the last byte of the last block's data for an image of `sectors` sectors.
constexpr size_t lastBlockByte(size_t sectors) {
    return kBeforeSectors + sectors * (3 + kBlocksPerSector * (6 + kBlockBytes)) - 1;
}
// Bytes of a whole download of `sectors` sectors, the reset 1D FF included.
constexpr size_t downloadBytes(size_t sectors) { return lastBlockByte(sectors) + 1 + 2; }

// An image of `sectors` sectors whose bytes differ from one block to the next.
std::string flashImage(size_t sectors);

// Whether the printer holds `image`, every block where its header said, and got the reset last.
bool flashedWith(const sim::SimPrinter& printer, const std::string& image);

// The pauses a flash download makes: after entering the download mode, and before the reset.
struct FlashPauses {
    std::chrono::milliseconds afterEnter{0};
    std::chrono::milliseconds beforeReset{0};
};
// What the programs wait: 100 ms for the printer to enter its download mode, 1500 ms before
// the reset.
inline constexpr FlashPauses kProgramPauses{std::chrono::milliseconds(100), std::chrono::milliseconds(1500)};

// The handshake done directly on a descriptor (socket or terminal): every command and block's
// data is written whole and its one-byte answer read before the next step.
class BareFlashClient {
public:
    explicit BareFlashClient(int fd) : fd_(fd) {}

    // Downloads `image` (whole sectors); false when a write fails or an answer does not come.
    bool download(const std::string& image, FlashPauses pauses = {});

private:
    // Sends and waits for the printer's one-byte answer.
    bool ask(const std::string& bytes);

    int fd_;
};

} // namespace flashbench
