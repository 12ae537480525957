#pragma once
// A flash download as pelcor's scripts run it against the simulated printer: the script, an
// image, and the check that the printer holds that image.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/sim/sim_printer.h"

namespace flashcheck {

inline const std::string kReset("\x1D\xFF", 2);

// Every port's script yields to the window system after each engine pass, so reader events
// come in between a block's write and the arming of its reply.
inline const char* const kFlashScript = "[UTI\r\nSETU EVNT 1\r\n[FLA\r\nfw.bin\r\n";

// A flash image of `sectors` 64 KiB sectors whose bytes differ from block to block.
inline std::string flashImage(int sectors) {
    std::string image(static_cast<size_t>(sectors) * 65536, '\0');
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return image;
}

// Whether the printer holds `image`, every block where its header said, and got the reset last.
inline ::testing::AssertionResult flashedWith(const sim::SimPrinter& printer, const std::string& image) {
    const sim::DownloadLog log = printer.downloads();
    const size_t sectors = image.size() / 65536;
    if (log.flash.size() != sectors)
        return ::testing::AssertionFailure() << log.flash.size() << " sectors flashed";
    for (size_t sector = 0; sector < sectors; ++sector) {
        if (log.flash.at(static_cast<int>(sector)) != image.substr(sector * 65536, 65536))
            return ::testing::AssertionFailure() << "sector " << sector << " differs";
    }
    if (log.badBlocks != 0 || log.blocks.size() != sectors * 256)
        return ::testing::AssertionFailure() << log.blocks.size() << " blocks, " << log.badBlocks << " misplaced";
    if (!printer.received().ends_with(kReset))
        return ::testing::AssertionFailure() << "no reset at the end";
    return ::testing::AssertionSuccess();
}

} // namespace flashcheck
