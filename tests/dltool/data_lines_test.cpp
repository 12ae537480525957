/*
 * Tests how data lines and mixed text lines become printer bytes, the hex helpers they share, and
 * how status replies are compared. ProcessDataLine reads blank-separated hex or a quoted string,
 * while ProcessMixedTextLine reads text with bracketed hex and [NP]. Both write a whole line in
 * one USB write, or on a bad field write nothing, show a message and set Abort. parseHexText and
 * StatusReplyMatches are checked directly, without the printer fixture.
 */
#include <gtest/gtest.h>

#include "dltool/data_lines.h"
#include "dltool/hex_bytes.h"
#include "tests/dltool/usb_printer_fixture.h"

namespace {

using DataLines = dltest::DownloadToolUsbTest;

struct LineCase {
    std::string line;
    std::string bytes;   // what the printer gets, in one write ("" = nothing)
    std::string message; // the status line shown, "" for none
};

TEST_F(DataLines, EachLineLeavesInOneWriteOrNotAtAll) {
    // A one-digit field is a single byte, and quoted text gets a line feed added even when the
    // closing quote is missing. A three-digit field is reported apart from a non-hex one.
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
    // [NP] drops the closing line feed, so "[NP]" alone writes nothing and is no error. An
    // unclosed bracket is an error.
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
        // Only writes made by this call are compared, because every case shares the same fake
        // printer.
        const std::vector<std::string> newWrites(writes.begin() + static_cast<long>(before), writes.end());
        EXPECT_EQ(newWrites, c.bytes.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.bytes})
            << c.line;
        EXPECT_EQ(statusLines(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
            << c.line;
        // Abort must be set exactly when a message is shown.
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
    // A bad digit, an empty field, three digits and a leading blank each return 0 and set Abort.
    for (const char* bad : {"G", "1G", "", "100", " 1"}) {
        Abort = false;
        EXPECT_EQ(HexToByte(bad), 0) << bad;
        EXPECT_TRUE(Abort) << bad;
    }
    EXPECT_TRUE(shown("Invalid Hex format"));
    // The trailing field 0 becomes a zero byte, so the expected string needs its explicit length
    // of 3.
    EXPECT_EQ(ConvertHexData("1b 40 0"), std::string("\x1B\x40\x00", 3));
}

TEST_F(DataLines, HexTextConvertsInOnePassWithoutAFieldLimit) {
    // Beyond 32,767 fields too; a long line yields to the window while it converts.
    std::string line;
    std::string bytes;
    // Field i holds digits i%16 and (i/16)%16, so i = 18 gives "21" and the byte 2*16+1 = 33.
    for (int i = 0; i < 100000; ++i) {
        line += "0123456789abcdef"[i % 16];
        line += "0123456789ABCDEF"[(i / 16) % 16];
        line += ' ';
        bytes += static_cast<char>((i % 16) * 16 + (i / 16) % 16);
    }
    int posted = 0;
    // Three tasks are queued on the fake dispatcher; all three running during ProcessDataLine
    // shows the conversion yields to the window.
    for (int i = 0; i < 3; ++i)
        time.dispatcher->post([&posted] { ++posted; });
    ProcessDataLine(line);
    ASSERT_EQ(usb.writes().size(), 1u);
    EXPECT_EQ(usb.writes().back(), bytes);
    EXPECT_EQ(posted, 3);
    EXPECT_FALSE(Abort);

    // Cancel pressed while a long line converts sends nothing of it.
    time.dispatcher->post([] { Abort = true; });
    ProcessDataLine(line);
    EXPECT_EQ(usb.writes().size(), 1u);
    EXPECT_TRUE(Abort);
}

TEST(HexText, FaultsAndStatusReplies) {
    // parseHexText keeps the bytes before a bad field and returns its fault. A tab directly after
    // a field separates like a blank, but a blank followed by a tab is NotHex.
    const struct {
        std::string text;
        HexTextFault fault;
        std::string bytes;
    } cases[] = {
        {"  1d   4F ", HexTextFault::None, "\x1D\x4F"},
        {"", HexTextFault::None, ""},
        {"1D\t 4F\r", HexTextFault::None, "\x1D\x4F"},
        {"1D 123 4F", HexTextFault::FieldTooLong, "\x1D"},
        {"1D 4G", HexTextFault::NotHex, "\x1D"},
        {"1D \t 4F", HexTextFault::NotHex, "\x1D"},
    };
    for (const auto& c : cases) {
        std::string bytes;
        EXPECT_EQ(parseHexText(c.text, bytes), c.fault) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }

    // Hex text is parsed and compared by value, so case and a single digit do not matter, and a
    // shorter reply does not match.
    EXPECT_TRUE(StatusReplyMatches("16 0a", "16 0A"));
    EXPECT_TRUE(StatusReplyMatches("16 A", "16 0A"));
    EXPECT_FALSE(StatusReplyMatches("16 0B", "16 0A"));
    EXPECT_FALSE(StatusReplyMatches("16", "16 0A"));
    // Text that is not hex is compared as it stands.
    EXPECT_TRUE(StatusReplyMatches("A (D) ", "A (D) "));
    EXPECT_FALSE(StatusReplyMatches("a (D) ", "A (D) "));
}

} // namespace
