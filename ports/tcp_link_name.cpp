#include "ports/tcp_link_name.h"

#include <charconv>

namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // The length runs from the first to the last non-blank, so "  ab " gives "ab".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::optional<uint16_t> tcpPortNumber(const std::string& text) {
    const std::string digits = trimmed(text);
    // Checking for digits first rejects a sign (from_chars would take "-5"), so "+80", "-80" and
    // "8 0" all give nothing; leading zeros stay allowed ("0080" is 80).
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A value too big for int fails with result_out_of_range, and 0 or anything above 65535 fails
    // the range check.
    if (error != std::errc() || end != digits.data() + digits.size() || value < kFirstTcpPort ||
        value > kLastTcpPort)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::optional<TcpLinkName> tcpLinkName(const std::string& name, bool server) {
    const size_t lastComma = name.rfind(',');
    if (lastComma == std::string::npos)
        return std::nullopt;
    size_t addressStart = 0;
    if (server) {
        const size_t firstComma = name.find(',');
        // A single comma leaves a server name no address part, so it gives nothing.
        if (firstComma == lastComma)
            return std::nullopt;
        addressStart = firstComma + 1;
    }
    const std::optional<uint16_t> port = tcpPortNumber(name.substr(lastComma + 1));
    if (!port)
        return std::nullopt;
    return TcpLinkName{trimmed(name.substr(addressStart, lastComma - addressStart)), *port};
}
