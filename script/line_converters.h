#pragma once
#include <string>

#include "script/parameter_splitter.h"

// The converters turn command lines into the byte strings sent to a printer (one char per byte,
// zero bytes included). On success ParamResult holds the bytes; on failure ParamResult is
// emptied, so a line that fails to convert sends nothing, and ParseErrText says why.

// `text` with each bracketed hex group ("[1B 40]") replaced by its bytes, and a line feed added
// unless the text ends in "[NP]".
bool ProcessMixedLine(const std::string& text);

// A line that opens with a quote mark is text for ProcessMixedLine: the text up to the closing
// quote when only blanks or a comment follow it, else everything after the opening quote.
// Any other line is a hex line for ProcessHexLine.
bool ProcessDataLine(const std::string& line);

// One byte per hex token; tokens are split on runs of blanks and hold one or two hex digits of
// either case. A token of more than two characters fails the line at once ("Invalid Hex Input");
// an invalid digit fails it once all tokens were looked at ("Invalid hex character").
bool ProcessHexLine(const std::string& text);

// The byte value of one or two hex digits (one digit: the high digit is 0); on an invalid text
// 0, with ParseErrText = "Invalid hex character".
int HexToChar(const std::string& text);
