/*
 * Checks clsDCB, a settings record kept as raw bytes behind typed accessors. The tests cover the
 * 28-byte layout SetDefaults writes, and that refused values throw a RuntimeError with
 * kRefusedValue and their own text while leaving every byte unchanged. They also check that edge
 * values are stored, that bit fields and characters stay in their own places, and that reading or
 * writing state needs an open CommDevice.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/comm_device.h"
#include "platform/runtime_error.h"
#include "ports/serial_settings.h"

namespace {

// One byte per field as the documented layout places it.
std::string recordBytes(const clsDCB& dcb) {
    // The whole record is copied so comparisons catch any byte a setter touched, not only the
    // field it meant to change.
    const auto& bytes = dcb.record().bytes();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(SerialSettings, DefaultsFillTheRecordAsTheDeviceExpectsIt) {
    clsDCB dcb;
    // Before SetDefaults only the length field is filled; the baud rate still reads zero.
    EXPECT_EQ(dcb.record().u32(platform::DcbRecord::kDcbLength), 28u);
    EXPECT_EQ(dcb.BaudRate(), 0);

    dcb.SetDefaults();
    // DCBlength 28, 115200, flags 0x202D (binary, CTS and DSR flow, DTR and RTS handshake),
    // reserved 0, XonLim 256, XoffLim 256, 8 bits, no parity, one stop bit, 17 19 '?' 26 0, reserved.
    const std::string expected("\x1C\0\0\0"
                               "\x00\xC2\x01\x00"
                               "\x2D\x20\0\0"
                               "\0\0"
                               "\x00\x01"
                               "\x00\x01"
                               "\x08\x00\x00"
                               "\x11\x13?\x1A\x00"
                               "\0\0",
                               28);
    EXPECT_EQ(recordBytes(dcb), expected);
    EXPECT_TRUE(dcb.fOutxCtsFlow());
    EXPECT_TRUE(dcb.fOutxDsrFlow());
    EXPECT_EQ(dcb.fDtrControl(), 2);
    EXPECT_EQ(dcb.fRtsControl(), 2);
    EXPECT_FALSE(dcb.fOutX());
    EXPECT_EQ(dcb.ErrorChar(), "?");
}

TEST(SerialSettings, RefusedValuesRaiseTheirTextAndLeaveTheRecord) {
    struct Case {
        const char* what;
        std::function<void(clsDCB&)> set;
        const char* text;
    };
    const Case cases[] = {
        {"baud 230400", [](clsDCB& d) { d.BaudRate(230400); }, "Invalid baud rate"},
        {"baud 14401", [](clsDCB& d) { d.BaudRate(14401); }, "Invalid baud rate"},
        {"baud 0", [](clsDCB& d) { d.BaudRate(0); }, "Invalid baud rate"},
        {"DTR 3", [](clsDCB& d) { d.fDtrControl(3); }, "Invalid fDtrControl setting"},
        {"DTR -1", [](clsDCB& d) { d.fDtrControl(-1); }, "Invalid fDtrControl setting"},
        {"RTS 4", [](clsDCB& d) { d.fRtsControl(4); }, "Invalid fRtsControl setting"},
        {"byte size 3", [](clsDCB& d) { d.ByteSize(3); }, "Invalid Byte size setting"},
        {"byte size 9", [](clsDCB& d) { d.ByteSize(9); }, "Invalid Byte size setting"},
        {"parity 5", [](clsDCB& d) { d.Parity(5); }, "Invalid Parity setting"},
        {"stop bits 3", [](clsDCB& d) { d.StopBits(3); }, "Invalid Stop bits"},
    };
    for (const auto& c : cases) {
        clsDCB dcb;
        dcb.SetDefaults();
        // The snapshot is taken after SetDefaults, so a refused setter is checked against a full
        // record.
        const std::string before = recordBytes(dcb);
        try {
            c.set(dcb);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), clsDCB::kRefusedValue) << c.what;
            EXPECT_STREQ(e.what(), c.text) << c.what;
            // How the port manager's handler shows it.
            EXPECT_EQ(platform::trappedErrorText("h: "), std::string("h: -2147190504 ") + c.text) << c.what;
        }
        // Checked outside the try, so it also holds when a setter accepted its value.
        EXPECT_EQ(recordBytes(dcb), before) << c.what;
    }
}

TEST(SerialSettings, LegalValuesAtTheEdgesAreStored) {
    clsDCB dcb;
    dcb.SetDefaults();
    // Accepted rates at the edges, including 14400, while 14401 beside it is refused in the test
    // above.
    for (const int32_t rate : {110, 14400, 56000, 128000, 256000}) {
        dcb.BaudRate(rate);
        EXPECT_EQ(dcb.BaudRate(), rate);
    }
    // Byte size 4, parity 4 and stop bits 2 sit just inside the values refused above (3, 5 and 3).
    dcb.ByteSize(4);
    EXPECT_EQ(dcb.ByteSize(), 4);
    dcb.Parity(4);
    EXPECT_EQ(dcb.Parity(), 4);
    dcb.StopBits(2);
    EXPECT_EQ(dcb.StopBits(), 2);
    dcb.fDtrControl(0);
    EXPECT_EQ(dcb.fDtrControl(), 0);
}

TEST(SerialSettings, BitFieldsTouchOnlyTheirOwnBits) {
    clsDCB dcb;
    dcb.fAbortOnError(true); // bit 14, next to the RTS field
    dcb.fRtsControl(3);
    EXPECT_EQ(dcb.fRtsControl(), 3);
    // RTS 3 fills bits 12 and 13 (0x3000) and the abort flag is bit 14 (0x4000); setting RTS to 1
    // below clears only bit 13, leaving 0x1000 | 0x4000.
    EXPECT_EQ(dcb.record().u32(platform::DcbRecord::kFlags), 0x3000u | 0x4000u);

    dcb.fRtsControl(1);
    EXPECT_EQ(dcb.record().u32(platform::DcbRecord::kFlags), 0x1000u | 0x4000u);

    dcb.fParity(true);
    dcb.fBinary(true);
    EXPECT_TRUE(dcb.fBinary());
    EXPECT_TRUE(dcb.fParity());
    dcb.fBinary(false);
    EXPECT_FALSE(dcb.fBinary());
    EXPECT_TRUE(dcb.fParity());
}

TEST(SerialSettings, CharactersAndLimits) {
    clsDCB dcb;
    // Only the first character of a longer string is kept; an empty string leaves the character as
    // it was.
    dcb.XonChar("QRS");
    EXPECT_EQ(dcb.XonChar(), "Q");
    dcb.XonChar("");
    EXPECT_EQ(dcb.XonChar(), "Q");
    dcb.EvtChar(std::string(1, '\xFF'));
    EXPECT_EQ(dcb.record().u8(platform::DcbRecord::kEvtChar), 0xFF);
    // Writing 0xFF to EvtChar does not spill into XoffChar, which stays zero in a record never
    // given defaults.
    EXPECT_EQ(dcb.XoffChar(), std::string(1, '\0'));

    // -1 is stored as 0xFFFF in the 16-bit field and reads back as -1.
    dcb.XonLim(-1);
    EXPECT_EQ(dcb.record().u16(platform::DcbRecord::kXonLim), 0xFFFF);
    EXPECT_EQ(dcb.XonLim(), -1);
}

TEST(SerialSettings, StateExchangeNeedsAnOpenDevice) {
    clsDCB dcb;
    dcb.SetDefaults();
    platform::CommDevice closed;
    // A default-constructed CommDevice is not open, so both calls fail and the record keeps its
    // 115200.
    EXPECT_FALSE(dcb.GetCommState(closed));
    EXPECT_FALSE(dcb.SetCommState(closed));
    EXPECT_EQ(dcb.BaudRate(), 115200);
}
