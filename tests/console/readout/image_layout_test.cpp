#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/readout/image_layout.h"

namespace {

// A received file whose every byte tells its place: byte i is i mod 251.
std::string received(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

TEST(ConfigImageLayout, EachReceivedLengthGivesItsBlocksAndHeader) {
    struct Case {
        size_t length;
        std::vector<std::pair<size_t, size_t>> ranges; // [first, last] of the received file
    };
    const Case cases[] = {
        {261, {{3, 258}}},
        {522, {{3, 258}, {264, 519}}},
        {285, {{27, 282}, {0, 26}}},
        {546, {{27, 282}, {288, 543}, {0, 26}}},
        {286, {{28, 283}, {0, 27}}},
        {547, {{28, 283}, {289, 544}, {0, 27}}},
        {300, {{0, 299}}}, // any other length stays as it is
        {260, {{0, 259}}},
    };
    for (const Case& c : cases) {
        const std::string file = received(c.length);
        std::string expected;
        for (const auto& [first, last] : c.ranges)
            expected += file.substr(first, last - first + 1);
        EXPECT_EQ(NormaliseConfigImage(file), expected) << c.length;
    }
    EXPECT_EQ(NormaliseConfigImage(""), "");
}

} // namespace
