#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// Bytes from hex text such as "1D 49 40 27" or "1d494027": blanks are skipped, digits pair up
// in either case. Empty when the text holds anything else or an odd number of digits.
std::optional<std::string> bytesFromHex(std::string_view text);

// Bytes as upper-case hex pairs separated by one blank ("1D 49 40 27").
std::string hexOf(std::string_view bytes);

} // namespace sim
