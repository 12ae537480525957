/*
 * Classifies port lines by their text alone. The kind comes from the upper-cased first three
 * characters, the collection key from a fixed-length prefix, and the ON or OFF state from the
 * line's last characters. None of these routines splits the comma-separated fields.
 */
#include "portmgr/port_line.h"

#include "platform/text_util.h"

using platform::upperAscii;

PortKind portKind(const std::string& line) {
    // substr copes with short lines: "US" stays "US" and so is Unknown, and an empty line gives an
    // empty kind.
    const std::string kind = upperAscii(line.substr(0, 3));
    if (kind == "COM")
        return PortKind::Com;
    if (kind == "LPT")
        return PortKind::Lpt;
    if (kind == "USB")
        return PortKind::Usb;
    if (kind == "TCP")
        return PortKind::Tcp;
    if (kind == "SER")
        return PortKind::Server;
    return PortKind::Unknown;
}

std::string deviceKey(const std::string& line) {
    switch (portKind(line)) {
    case PortKind::Com:
    case PortKind::Lpt:
        return upperAscii(line.substr(0, 4));
    case PortKind::Usb:
        // Six characters take in the separator and the mode's first letter: "usb, printer class,
        // on" gives "USB, P".
        return upperAscii(line.substr(0, 6));
    case PortKind::Tcp:
        return "TCP";
    case PortKind::Server:
        return "SER";
    case PortKind::Unknown:
        break;
    }
    return {};
}

namespace {
std::string upperTail(const std::string& line, size_t count) {
    // A line no longer than the tail is compared whole, so the bare text "on" counts as on.
    return upperAscii(line.size() > count ? line.substr(line.size() - count) : line);
}
} // namespace

bool lineIsOn(const std::string& line) { return upperTail(line, 2) == "ON"; }

bool lineIsOff(const std::string& line) { return upperTail(line, 3) == "OFF"; }

bool lineMentionsOff(const std::string& line) {
    // Unlike lineIsOff this matches anywhere in the line, not only at its end: "LPT1, OFF"
    // matches, and so does any line holding those three letters in another field.
    return upperAscii(line).find("OFF") != std::string::npos;
}

std::string displayNumber(long long value) {
    return (value < 0 ? "" : " ") + std::to_string(value);
}
