// Fuzz target for the download tool's command-language lines: the line cleaner, the blank- and
// comma-separated field splitters, the hex-pair converters and the whole-number reader.
#include <cstdint>
#include <string>

#include "dltool/command_parameters.h"
#include "dltool/data_lines.h"
#include "dltool/dl_globals.h"
#include "fuzz/fuzz_support.h"
#include "platform/runtime_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);

    for (const bool apostropheOn : {false, true}) {
        ApostropheOn = apostropheOn;
        for (const bool keepText : {false, true}) {
            std::string cleaned = line;
            RemoveSpaces(keepText, cleaned);
            check(line.compare(0, cleaned.size(), cleaned) == 0); // only ever cut at the end
        }
        for (const int16_t n : {int16_t{-1}, int16_t{1}, int16_t{2}, int16_t{3}, int16_t{9}}) {
            for (const bool rest : {false, true})
                check(line.find(GetScriptParameters(n, rest, line)) != std::string::npos);
            check(line.find(GetConfigParameters(n, line)) != std::string::npos);
        }
    }

    // Every byte of hex text takes a digit and a separator, the last one no separator.
    check(ConvertHexData(line).size() * 2 <= line.size() + 1);
    HexToByte(line.substr(0, 3));
    try {
        WholeNumber(line);
    } catch (const platform::RuntimeError& e) {
        check(e.number() == platform::kTypeMismatch || e.number() == platform::kOverflow);
    }
    Abort = false;
    return 0;
}
