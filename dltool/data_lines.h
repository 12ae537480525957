#pragma once
#include <cstdint>
#include <string>

// How a command-file line or a typed command becomes bytes for the printer. Every line leaves in
// one write through dlcomm::PortReady; a line that fails to convert sends nothing and sets Abort.
//
//   hex text    pairs of hex digits separated by blanks, either case ("1D 49 40", "1d 4");
//               a one-digit pair is that value
//   text        any characters; "[1B 40]" stands for the bytes of the hex pairs in the brackets;
//               a line feed (0A) is added unless the text ends in "[NP]"

// A line that opens with a double quote is text (the quotes dropped); any other is hex text.
void ProcessDataLine(const std::string& line);

// Sends the bytes of hex text.
void SendHexLine(const std::string& line);

// Sends a text line with its bracketed hex escapes converted. A "[" without a closing "]" shows
// "Invalid Process Mixed line Data".
void ProcessMixedTextLine(const std::string& line);

// The bytes of hex text; "" when it is empty or fails to convert: a field longer than two
// characters shows "Invalid Hex Input", one that is not hex "Invalid Hex format".
std::string ConvertHexData(const std::string& text);

// The value of one or two hex digits (either case); 0 with "Invalid Hex format" and Abort for
// any other text.
uint8_t HexToByte(const std::string& pair);
