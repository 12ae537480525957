#pragma once
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "imaging/bitmap_headers.h"

// Black-and-white pages drawn for the Group 3 tests, and the bitmaps the image tools must make
// of them.
namespace imagingtest {

// A black-and-white page: rows top to bottom, one entry per pixel, true = black.
struct Page {
    int width = 0;
    std::vector<std::vector<bool>> rows;
};

// A row `width` pixels wide of alternating runs, white first; the rest of the row is white.
inline std::vector<bool> runsRow(int width, const std::vector<int>& runs) {
    std::vector<bool> row;
    bool black = false;
    for (const int run : runs) {
        row.insert(row.end(), static_cast<size_t>(run), black);
        black = !black;
    }
    row.resize(static_cast<size_t>(width), false);
    return row;
}

// A page of `height` rows alike, each of the runs `runs` (as runsRow).
inline Page uniformPage(int width, int height, const std::vector<int>& runs) {
    Page page{width, {}};
    page.rows.assign(static_cast<size_t>(height), runsRow(width, runs));
    return page;
}

// A page whose runs of either colour reach from 1792 pixels to the whole width, so that its
// lines need the extended make-up codes (1792 to 2560, the same for both colours) wherever a
// run allows: blank rows, black rows, long runs at either edge and between short ones, the
// 1891-pixel bar of a scanned form, and random runs that mix long ones among short.
inline Page longRunsPage(int width) {
    Page page{width, {}};
    page.rows.push_back(runsRow(width, {width}));
    page.rows.push_back(runsRow(width, {0, width}));
    for (int run = 1792; run < width; run += 29) {
        page.rows.push_back(runsRow(width, {run, width - run}));
        page.rows.push_back(runsRow(width, {0, run, width - run}));
        page.rows.push_back(runsRow(width, {width - run, run}));
        page.rows.push_back(runsRow(width, {(width - run) / 2, run}));
    }
    page.rows.push_back(runsRow(width, {50, 1891}));
    page.rows.push_back(runsRow(width, {width}));
    std::mt19937 random(static_cast<unsigned>(width));
    const int lengths[] = {1, 2, 3, 7, 63, 64, 65, 700, 1792, 1857, 1983, 2047};
    for (int y = 0; y < 6; ++y) {
        std::vector<int> runs;
        for (int sum = 0; sum < width;) {
            runs.push_back(lengths[random() % std::size(lengths)]);
            sum += runs.back();
        }
        page.rows.push_back(runsRow(width, runs));
    }
    page.rows.push_back(runsRow(width, {0, width}));
    return page;
}

// The 1-bit bitmap the tools write for `page`: the header, then the rows bottom-up, a 1 bit
// white, each padded with zeros to whole 4-byte groups.
inline std::string expectedBitmap(const Page& page) {
    const auto height = static_cast<int32_t>(page.rows.size());
    const auto rowSize = static_cast<size_t>(monoBitmapRowSize(page.width));
    std::string rows(rowSize * page.rows.size(), '\0');
    for (size_t y = 0; y < page.rows.size(); ++y) {
        char* row = rows.data() + (page.rows.size() - 1 - y) * rowSize;
        for (size_t x = 0; x < page.rows[y].size(); ++x)
            if (!page.rows[y][x])
                row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
    }
    return MonoBmpHeader(page.width, height) + rows;
}

// Names the first pixel where the bitmap differs from the page's, "" when none does.
inline std::string firstDifference(const std::string& bitmap, const std::string& expected, const Page& page) {
    if (bitmap.size() != expected.size())
        return "a bitmap of " + std::to_string(bitmap.size()) + " bytes, not " + std::to_string(expected.size());
    if (bitmap.compare(0, 62, expected, 0, 62) != 0)
        return "the header";
    const auto rowSize = static_cast<size_t>(monoBitmapRowSize(page.width));
    for (size_t at = 62; at < bitmap.size(); ++at) {
        const auto differing = static_cast<uint8_t>(bitmap[at] ^ expected[at]);
        if (differing == 0)
            continue;
        const size_t row = page.rows.size() - 1 - (at - 62) / rowSize;
        const size_t x = (at - 62) % rowSize * 8 + static_cast<size_t>(__builtin_clz(differing) - 24);
        return "pixel " + std::to_string(x) + " of row " + std::to_string(row);
    }
    return "";
}

} // namespace imagingtest
