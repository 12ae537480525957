// Fuzz target for the parameter splitter and the line converters: any line, any field number.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "script/line_converters.h"
#include "script/parameter_splitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);

    for (const int n : {-1, 1, 2, 3, 9}) {
        for (const char delimiter : {' ', ','}) {
            for (const bool toEnd : {false, true}) {
                check(GetParameter(n, delimiter, toEnd, line));
                check(line.find(ParamResult) != std::string::npos);  // a field is part of the line
            }
        }
    }

    for (const bool plainText : {false, true}) {
        std::string copy = line;
        check(CheckComment(plainText, copy));
        check(copy.size() <= line.size());
    }
    std::string stripped = line;
    check(StripLeadingSpaces(stripped));

    // Every byte of a hex line needs a digit and a separator, but the last one no separator.
    if (ProcessHexLine(line))
        check(ParamResult.size() * 2 <= line.size() + 1);
    else
        check(ParamResult.empty() && !ParseErrText.empty());
    // A group of bytes is never longer than its text, and one line feed may be added.
    if (ProcessMixedLine(line))
        check(ParamResult.size() <= line.size() + 1);
    else
        check(ParamResult.empty());
    if (!ProcessDataLine(line))
        check(ParamResult.empty());
    HexToChar(line.substr(0, 3));
    return 0;
}
