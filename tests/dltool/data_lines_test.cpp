#include <gtest/gtest.h>

#include "dltool/data_lines.h"
#include "tests/dltool/usb_printer_fixture.h"

namespace {

using DataLines = dltest::DownloadToolUsbTest;

struct LineCase {
    std::string line;
    std::string bytes;   // what the printer gets, in one write ("" = nothing)
    std::string message; // the status line shown, "" for none
};

TEST_F(DataLines, EachLineLeavesInOneWriteOrNotAtAll) {
    const LineCase hexLines[] = {
        {"1D FF", "\x1D\xFF", ""},
        {"1d ff", "\x1D\xFF", ""},
        {"1D 4", std::string("\x1D\x04", 2), ""},
        {"1D  49", "\x1D\x49", ""},
        {"\"Hi\"", "Hi\n", ""},
        {"\"Hi", "Hi\n", ""},
        {"1D 123", "", "Invalid Hex Input"},
        {"1D 4G", "", "Invalid Hex format"},
        {"1D ZZ", "", "Invalid Hex format"},
    };
    const LineCase textLines[] = {
        {"ABC", "ABC\n", ""},
        {"ABC[NP]", "ABC", ""},
        {"A[1B 40]B", "A\x1B\x40" "B\n", ""},
        {"[0A][NP]", "\n", ""},
        {"A[1B", "", "Invalid Process Mixed line Data"},
        {"A[1B 4G]B", "", "Invalid Hex format"},
        {"[NP]", "", ""},
    };
    const auto check = [&](const LineCase& c, void (*send)(const std::string&)) {
        const size_t before = usb.writes().size();
        mainWindow.status.items.clear();
        Abort = false;
        send(c.line);
        const auto writes = usb.writes();
        const std::vector<std::string> newWrites(writes.begin() + static_cast<long>(before), writes.end());
        EXPECT_EQ(newWrites, c.bytes.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.bytes})
            << c.line;
        EXPECT_EQ(statusLines(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
            << c.line;
        EXPECT_EQ(Abort, !c.message.empty()) << c.line;
    };
    for (const LineCase& c : hexLines)
        check(c, ProcessDataLine);
    for (const LineCase& c : textLines)
        check(c, ProcessMixedTextLine);
}

TEST_F(DataLines, HexToByteTakesOneOrTwoDigitsOfEitherCase) {
    EXPECT_EQ(HexToByte("0a"), 10);
    EXPECT_EQ(HexToByte("FF"), 255);
    EXPECT_EQ(HexToByte("7"), 7);
    EXPECT_FALSE(Abort);
    for (const char* bad : {"G", "1G", "", "100", " 1"}) {
        Abort = false;
        EXPECT_EQ(HexToByte(bad), 0) << bad;
        EXPECT_TRUE(Abort) << bad;
    }
    EXPECT_TRUE(shown("Invalid Hex format"));
    EXPECT_EQ(ConvertHexData("1b 40 0"), std::string("\x1B\x40\x00", 3));
}

} // namespace
