/*
 * Checks how platform::terminalPlanFor turns a DcbRecord into a TerminalPlan: line settings for
 * the terminal plus the DTR, RTS and DSR output-flow choices. It also checks how mergeLineSettings
 * folds settings reported by the terminal back into a record. Each case starts from openedRecord
 * and changes a few fields. It is then compared with a plan for the opened state that has had the
 * matching change applied. Records no serial line can carry must give an empty result instead of a
 * plan.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/comm_state.h"

using platform::DcbRecord;
using platform::serial_line::LineSettings;
using Parity = LineSettings::Parity;

namespace {

// 115200 8N1, CTS and DSR output flow, DTR and RTS handshake: how the serial port opens.
DcbRecord openedRecord() {
    // Fields are set one at a time through typed setters keyed by field constants. 17 and 19 are
    // the ASCII DC1 and DC3 control codes.
    DcbRecord r;
    r.setU32(DcbRecord::kBaudRate, 115200);
    r.setFlag(DcbRecord::kBinary, true);
    r.setFlag(DcbRecord::kOutxCtsFlow, true);
    r.setFlag(DcbRecord::kOutxDsrFlow, true);
    // DTR and RTS control each occupy a two-bit field picked by its shift constant; here both are
    // set to handshake.
    r.setTwoBits(DcbRecord::kDtrControlShift, DcbRecord::kControlHandshake);
    r.setTwoBits(DcbRecord::kRtsControlShift, DcbRecord::kControlHandshake);
    r.setU8(DcbRecord::kByteSize, 8);
    r.setU8(DcbRecord::kXonChar, 17);
    r.setU8(DcbRecord::kXoffChar, 19);
    return r;
}

} // namespace

TEST(CommState, RecordsBecomeTerminalSettings) {
    struct Case {
        const char* what;
        std::function<void(DcbRecord&)> change;
        std::function<void(platform::TerminalPlan&)> expect;
    };
    // Each case pairs a change to the record with the matching change to the expected plan. An
    // empty expect lambda means the plan must equal the opened plan.
    const Case cases[] = {
        {"as opened", [](DcbRecord&) {}, [](platform::TerminalPlan&) {}},
        {"a rate without a standard code", [](DcbRecord& r) { r.setU32(DcbRecord::kBaudRate, 250000); },
         [](platform::TerminalPlan& p) { p.line.baudRate = 250000; }},
        {"7 bits, even parity checked, two stop bits",
         [](DcbRecord& r) {
             r.setU8(DcbRecord::kByteSize, 7);
             r.setU8(DcbRecord::kParity, DcbRecord::kEvenParity);
             r.setFlag(DcbRecord::kParityCheck, true);
             r.setU8(DcbRecord::kStopBits, DcbRecord::kTwoStopBits);
         },
         [](platform::TerminalPlan& p) {
             p.line.dataBits = 7;
             p.line.parity = Parity::Even;
             p.line.parityCheck = true;
             p.line.twoStopBits = true;
         }},
        {"mark parity", [](DcbRecord& r) { r.setU8(DcbRecord::kParity, DcbRecord::kMarkParity); },
         [](platform::TerminalPlan& p) { p.line.parity = Parity::Mark; }},
        {"space parity", [](DcbRecord& r) { r.setU8(DcbRecord::kParity, DcbRecord::kSpaceParity); },
         [](platform::TerminalPlan& p) { p.line.parity = Parity::Space; }},
        {"1.5 stop bits with 5 data bits",
         [](DcbRecord& r) {
             r.setU8(DcbRecord::kByteSize, 5);
             r.setU8(DcbRecord::kStopBits, DcbRecord::kOne5StopBits);
         },
         [](platform::TerminalPlan& p) {
             p.line.dataBits = 5;
             // The plan has only a two-stop-bits flag, so 1.5 stop bits with 5 data bits becomes
             // twoStopBits.
             p.line.twoStopBits = true;
         }},
        {"XON/XOFF with its characters, no hardware flow, DTR off",
         [](DcbRecord& r) {
             r.setFlag(DcbRecord::kOutxCtsFlow, false);
             r.setFlag(DcbRecord::kOutxDsrFlow, false);
             r.setTwoBits(DcbRecord::kRtsControlShift, DcbRecord::kControlEnable);
             r.setTwoBits(DcbRecord::kDtrControlShift, DcbRecord::kControlDisable);
             r.setFlag(DcbRecord::kOutX, true);
             r.setFlag(DcbRecord::kInX, true);
             r.setU8(DcbRecord::kXonChar, 0x21);
             r.setU8(DcbRecord::kXoffChar, 0x23);
         },
         [](platform::TerminalPlan& p) {
             p.line.rtsCtsFlow = false;
             // XON/XOFF is turned on in both directions with the record's own characters. RTS
             // enable becomes rts true, DTR disable becomes dtr false, and clearing kOutxDsrFlow
             // clears dsrOutputFlow.
             p.line.xonXoffOut = p.line.xonXoffIn = true;
             p.line.xonChar = 0x21;
             p.line.xoffChar = 0x23;
             p.dtr = false;
             p.rts = true;
             p.dsrOutputFlow = false;
         }},
        {"RTS handshake alone still needs the kernel's RTS/CTS flow",
         [](DcbRecord& r) { r.setFlag(DcbRecord::kOutxCtsFlow, false); }, [](platform::TerminalPlan&) {}},
        {"RTS off without flow control",
         [](DcbRecord& r) {
             // Unlike the previous case, which still had RTS handshake, this case also disables
             // RTS control. Only then does the kernel's RTS/CTS flow turn off, along with rts.
             r.setFlag(DcbRecord::kOutxCtsFlow, false);
             r.setTwoBits(DcbRecord::kRtsControlShift, DcbRecord::kControlDisable);
         },
         [](platform::TerminalPlan& p) {
             p.line.rtsCtsFlow = false;
             p.rts = false;
         }},
    };
    // Only four fields are set here. So for the "as opened" case to pass, the default plan must
    // already match the opened record's 8 data bits, no parity, one stop bit and RTS value.
    platform::TerminalPlan opened;
    opened.line.baudRate = 115200;
    opened.line.rtsCtsFlow = true;
    opened.dtr = true;
    opened.dsrOutputFlow = true;
    for (const auto& c : cases) {
        DcbRecord record = openedRecord();
        c.change(record);
        platform::TerminalPlan expected = opened;
        c.expect(expected);
        const auto plan = platform::terminalPlanFor(record);
        // ASSERT stops the test at the first refused record, because the empty result could not be
        // dereferenced below.
        ASSERT_TRUE(plan) << c.what;
        EXPECT_EQ(plan->line, expected.line) << c.what;
        EXPECT_EQ(plan->dtr, expected.dtr) << c.what;
        EXPECT_EQ(plan->rts, expected.rts) << c.what;
        EXPECT_EQ(plan->dsrOutputFlow, expected.dsrOutputFlow) << c.what;
    }
}

// Each change to the opened record must be refused: a zero rate, 4 or 9 data bits, a parity code
// of 5, a stop-bit code of 3, 1.5 stop bits with 8 data bits, and two stop bits with 5 data bits.
TEST(CommState, WhatNoSerialLineCanDoIsRefused) {
    const std::function<void(DcbRecord&)> changes[] = {
        [](DcbRecord& r) { r.setU32(DcbRecord::kBaudRate, 0); },
        [](DcbRecord& r) { r.setU8(DcbRecord::kByteSize, 4); },
        [](DcbRecord& r) { r.setU8(DcbRecord::kByteSize, 9); },
        [](DcbRecord& r) { r.setU8(DcbRecord::kParity, 5); },
        [](DcbRecord& r) { r.setU8(DcbRecord::kStopBits, 3); },
        [](DcbRecord& r) { r.setU8(DcbRecord::kStopBits, DcbRecord::kOne5StopBits); }, // with 8 bits
        [](DcbRecord& r) {
            r.setU8(DcbRecord::kByteSize, 5);
            r.setU8(DcbRecord::kStopBits, DcbRecord::kTwoStopBits);
        },
    };
    int index = 0;
    for (const auto& change : changes) {
        DcbRecord record = openedRecord();
        change(record);
        EXPECT_FALSE(platform::terminalPlanFor(record)) << index++;
    }
}

TEST(CommState, MergingWhatTheTerminalReportsKeepsTheRestOfTheRecord) {
    DcbRecord record = openedRecord();
    record.setU16(DcbRecord::kXonLim, 256);
    record.setFlag(DcbRecord::kAbortOnError, true);

    // What was set comes back unchanged.
    DcbRecord same = record;
    // Merging the record's own derived line settings back into a copy must leave every byte
    // unchanged.
    platform::mergeLineSettings(same, platform::terminalPlanFor(record)->line);
    EXPECT_EQ(same.bytes(), record.bytes());

    // What the terminal changed since is put in.
    LineSettings changed = platform::terminalPlanFor(record)->line;
    changed.baudRate = 9600;
    changed.parity = Parity::Space;
    changed.rtsCtsFlow = false;
    changed.xonXoffOut = true;
    // The merge must take the terminal's new rate, parity, flow control and XON/XOFF output. It
    // must keep fields the line settings do not carry: XonLim 256, AbortOnError and DSR output
    // flow.
    platform::mergeLineSettings(record, changed);
    EXPECT_EQ(record.u32(DcbRecord::kBaudRate), 9600u);
    EXPECT_EQ(record.u8(DcbRecord::kParity), DcbRecord::kSpaceParity);
    EXPECT_FALSE(record.flag(DcbRecord::kOutxCtsFlow));
    // Turning kernel RTS/CTS flow off moves RTS control from handshake to enable instead of
    // leaving it at handshake.
    EXPECT_EQ(record.twoBits(DcbRecord::kRtsControlShift), DcbRecord::kControlEnable);
    EXPECT_TRUE(record.flag(DcbRecord::kOutX));
    EXPECT_EQ(record.u16(DcbRecord::kXonLim), 256);
    EXPECT_TRUE(record.flag(DcbRecord::kAbortOnError));
    EXPECT_TRUE(record.flag(DcbRecord::kOutxDsrFlow));
}
