#pragma once
#include <functional>
#include <string>
#include <string_view>

// Hex text: fields of one or two hex digits of either case, separated by runs of blanks
// ("1D 49 40", "1d  4"); a one-digit field is that value. Control characters at the end of a
// field are no part of it.

// Why hex text did not convert.
enum class HexTextFault {
    None,
    FieldTooLong, // a field of more than two characters
    NotHex,       // a field holding something other than hex digits
    Stopped,      // `pace` asked to stop
};

// How many fields pass between two calls of the pace of parseHexText.
inline constexpr size_t kHexFieldsPerPace = 4096;

// Converts hex text in one pass over it. `pace`, when given, is called after every
// kHexFieldsPerPace fields; the conversion stops when it answers false. `bytes` holds what was
// converted before a fault.
HexTextFault parseHexText(std::string_view text, std::string& bytes, const std::function<bool()>& pace = {});

// Converts a line to send into `bytes`, yielding to the window system on long lines. False, with
// "Invalid Hex Input" (a field longer than two characters) or "Invalid Hex format" shown and Abort
// set, when a field is not one or two hex digits, and when Cancel stops a long line; `bytes` is
// then empty.
bool convertHexText(const std::string& text, std::string& bytes);

// Whether a status reply matches the expected one: as bytes when both are hex text ("16 0a"
// matches "16 0A"), otherwise as text.
bool StatusReplyMatches(const std::string& expected, const std::string& received);
