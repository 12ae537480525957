/*
 * Translates between the device control block and a Linux terminal line. terminalPlanFor checks
 * the record's codes and builds a TerminalPlan from them; mergeLineSettings writes what the
 * terminal reports back into a record. Both judge RTS/CTS flow through asksRtsCtsFlow, so a record
 * read back after being applied gives the same answer.
 */
#include "platform/comm_state.h"

namespace platform {

namespace {

using Parity = serial_line::LineSettings::Parity;
using R = DcbRecord;

// Either way of asking counts: the CTS output flag by itself, or RTS control 2 (handshake) by
// itself.
bool asksRtsCtsFlow(const DcbRecord& record) {
    return record.flag(R::kOutxCtsFlow) || record.twoBits(R::kRtsControlShift) == R::kControlHandshake;
}

} // namespace

std::optional<TerminalPlan> terminalPlanFor(const DcbRecord& record) {
    TerminalPlan plan;
    auto& line = plan.line;
    line.baudRate = record.u32(R::kBaudRate);
    line.dataBits = record.u8(R::kByteSize);
    if (line.baudRate == 0 || line.dataBits < 5 || line.dataBits > 8)
        return std::nullopt;

    // Indexed by the record's parity code, 0 to 4, in the order of DcbRecord::Parity; the range
    // check below comes before the index.
    static constexpr Parity kParities[] = {Parity::None, Parity::Odd, Parity::Even, Parity::Mark, Parity::Space};
    const uint8_t parity = record.u8(R::kParity);
    if (parity > R::kSpaceParity)
        return std::nullopt;
    line.parity = kParities[parity];
    line.parityCheck = record.flag(R::kParityCheck);

    // Codes 1 and 2 both become the single two-stop-bit setting, and the byte size tells them
    // apart. Example: byte size 5 with code 1 passes, byte size 8 with code 1 gives nullopt.
    switch (record.u8(R::kStopBits)) {
    case R::kOneStopBit: line.twoStopBits = false; break;
    case R::kOne5StopBits:
        if (line.dataBits != 5)
            return std::nullopt;
        line.twoStopBits = true;
        break;
    case R::kTwoStopBits:
        if (line.dataBits == 5)
            return std::nullopt;
        line.twoStopBits = true;
        break;
    default: return std::nullopt;
    }

    line.rtsCtsFlow = asksRtsCtsFlow(record);
    line.xonXoffOut = record.flag(R::kOutX);
    line.xonXoffIn = record.flag(R::kInX);
    line.xonChar = record.u8(R::kXonChar);
    line.xoffChar = record.u8(R::kXoffChar);

    // Enable, handshake and toggle all raise DTR; only disable (0) lowers it, so dtr is always set
    // here.
    plan.dtr = record.twoBits(R::kDtrControlShift) != R::kControlDisable;
    if (!line.rtsCtsFlow)
        plan.rts = record.twoBits(R::kRtsControlShift) != R::kControlDisable;
    plan.dsrOutputFlow = record.flag(R::kOutxDsrFlow);
    return plan;
}

void mergeLineSettings(DcbRecord& record, const serial_line::LineSettings& line) {
    record.setU32(R::kBaudRate, line.baudRate);
    record.setU8(R::kByteSize, line.dataBits);
    uint8_t parity = R::kNoParity;
    switch (line.parity) {
    case Parity::None: parity = R::kNoParity; break;
    case Parity::Odd: parity = R::kOddParity; break;
    case Parity::Even: parity = R::kEvenParity; break;
    case Parity::Mark: parity = R::kMarkParity; break;
    case Parity::Space: parity = R::kSpaceParity; break;
    }
    record.setU8(R::kParity, parity);
    record.setFlag(R::kParityCheck, line.parityCheck);
    // The reverse of the stop-bit check in terminalPlanFor: two stop bits read back as code 1 on a
    // 5-bit line and as code 2 on any other.
    const uint8_t stopBits = !line.twoStopBits ? R::kOneStopBit
                             : line.dataBits == 5 ? R::kOne5StopBits
                                                  : R::kTwoStopBits;
    record.setU8(R::kStopBits, stopBits);

    // The flow fields change only when the terminal disagrees with the record. Example: CTS flag
    // off, RTS control 2, and the terminal reports no flow. The flag stays off and RTS control
    // becomes 1, after which asksRtsCtsFlow answers false.
    if (line.rtsCtsFlow != asksRtsCtsFlow(record)) {
        record.setFlag(R::kOutxCtsFlow, line.rtsCtsFlow);
        if (line.rtsCtsFlow)
            record.setTwoBits(R::kRtsControlShift, R::kControlHandshake);
        else if (record.twoBits(R::kRtsControlShift) == R::kControlHandshake)
            record.setTwoBits(R::kRtsControlShift, R::kControlEnable);
    }
    record.setFlag(R::kOutX, line.xonXoffOut);
    record.setFlag(R::kInX, line.xonXoffIn);
    record.setU8(R::kXonChar, line.xonChar);
    record.setU8(R::kXoffChar, line.xoffChar);
}

} // namespace platform
