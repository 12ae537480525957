#pragma once
#include <string>
#include <vector>

#include "tests/support/fake_usb_backend.h"
#include "tests/support/shown_lines.h"

namespace dltest {

// The download tool's files: each line ends in CR LF.
inline std::string crlfLines(const std::vector<std::string>& lines) {
    std::string content;
    for (const std::string& line : lines)
        content += line + "\r\n";
    return content;
}

// Whether `line` is shown among the status lines, in its pieces.
inline bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return testsupport::showsLine(lines, line);
}

// Everything written to the printer, in one string.
inline std::string allWritten(const testsupport::FakeUsb& usb) {
    std::string all;
    for (const std::string& write : usb.writes())
        all += write;
    return all;
}

} // namespace dltest
