/*
 * Builds the test image, checks the simulated printer's stored flash against it, and runs the
 * download handshake directly on a descriptor: enter, top sector and erase, then for each sector
 * its command and for each 256-byte block a header and the data, each asked step waiting for a
 * one-byte answer.
 */
#include "bench/flash_handshake.h"

#include <unistd.h>

#include <thread>

#include "tests/support/loopback.h"

namespace flashbench {

std::string flashImage(size_t sectors) {
    std::string image(sectors * kSectorBytes, '\0');
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((i * 7 + i / kBlockBytes) & 0xFF);
    return image;
}

bool flashedWith(const sim::SimPrinter& printer, const std::string& image) {
    const sim::DownloadLog log = printer.downloads();
    const size_t sectors = image.size() / kSectorBytes;
    if (log.flash.size() != sectors || log.badBlocks != 0 || log.blocks.size() != sectors * kBlocksPerSector)
        return false;
    for (size_t sector = 0; sector < sectors; ++sector)
        if (log.flash.at(static_cast<int>(sector)) != image.substr(sector * kSectorBytes, kSectorBytes))
            return false;
    return printer.received().ends_with("\x1d\xff");
}

bool BareFlashClient::download(const std::string& image, FlashPauses pauses) {
    if (!testsupport::writeAll(fd_, "\x1b\x5b\x7d"))
        return false;
    std::this_thread::sleep_for(pauses.afterEnter);
    if (!ask("\x1d\x01") || !ask("\x1d\x0e"))
        return false;
    const size_t sectors = image.size() / kSectorBytes;
    for (size_t s = 0; s < sectors; ++s) {
        if (!ask(std::string("\x1d\x02", 2) + static_cast<char>(s)))
            return false;
        for (size_t offset = 0; offset < kSectorBytes; offset += kBlockBytes) {
            // Offset and length go low byte first: offset 512 gives 00 02, and length 256 gives 00
            // 01.
            const std::string header = std::string("\x1d\x11", 2) + static_cast<char>(offset % 256) +
                                       static_cast<char>(offset / 256) + static_cast<char>(kBlockBytes % 256) +
                                       static_cast<char>(kBlockBytes / 256);
            if (!testsupport::writeAll(fd_, header) || !ask(image.substr(s * kSectorBytes + offset, kBlockBytes)))
                return false;
        }
    }
    std::this_thread::sleep_for(pauses.beforeReset);
    return testsupport::writeAll(fd_, "\x1d\xff");
}

bool BareFlashClient::ask(const std::string& bytes) {
    char answer = 0;
    // Only the answer's arrival counts, not its value; a read returning 0 or -1 fails the step.
    return testsupport::writeAll(fd_, bytes) && ::read(fd_, &answer, 1) == 1;
}

} // namespace flashbench
