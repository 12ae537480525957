// Fuzz target for configuration definition lines: the input up to its first line feed is the
// configuration image, every further line is a definition line, and all of them run as one
// read-out. The list must only ever hold pieces of at most 54 characters, and at most 999 of them.
#include <cstdint>
#include <string>

#include "console/readout/definition_language.h"
#include "fuzz/checking_readout_window.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t imageEnd = input.find('\n');
    CheckingWindow window;
    ConfigDefinitions definitions([&]() -> ConfigReadOutWindow& { return window; }, 1, 0,
                                  input.substr(0, imageEnd));
    if (imageEnd == std::string::npos)
        return 0;
    for (size_t start = imageEnd + 1; start <= input.size();) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        definitions.ProcessConfigEntry(input.substr(start, end - start));
        start = end + 1;
    }
    check(window.StatusItemCount() <= 999);
    return 0;
}
