#pragma once
#include <string>

// "<heading><number><separator><description>" for the exception being handled, the number
// written plainly or, with `blankBeforeNumber`, with one leading blank. The engine's procedures
// each show their trapped errors in one of these forms. Call inside a catch block.
std::string trappedLine(const std::string& heading, const std::string& separator,
                        bool blankBeforeNumber = false);
