/*
 * The image is recognised by its length among six fixed layouts and rebuilt with the data first.
 * Each length is the header plus the blocks, the gaps and two trailing bytes; for example, 547 =
 * 28 + 256 + 5 + 256 + 2.
 */
#include "console/readout/image_layout.h"

#include <array>
#include <cstddef>

namespace {

constexpr size_t kBlock = 256;
constexpr size_t kGap = 5;

struct Layout {
    size_t length;
    size_t header;
    int blocks;
    bool headerAfterData;
};

constexpr std::array<Layout, 6> kLayouts{{
    {261, 3, 1, false},
    {522, 3, 2, false},
    {285, 27, 1, true},
    {546, 27, 2, true},
    {286, 28, 1, true},
    {547, 28, 2, true},
}};

} // namespace

std::string NormaliseConfigImage(const std::string& received) {
    for (const Layout& layout : kLayouts) {
        if (received.size() != layout.length)
            continue;
        // The data always starts right after the header, whichever layout matched.
        std::string image = received.substr(layout.header, kBlock);
        if (layout.blocks == 2)
            image += received.substr(layout.header + kBlock + kGap, kBlock);
        if (layout.headerAfterData)
            image += received.substr(0, layout.header);
        return image;
    }
    return received;
}
