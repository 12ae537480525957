// Fuzz target for the Group 3 decoder: the first four bytes give the page's width and height
// (as 16-bit numbers, folded to a little beyond what the decoder takes), the fifth how many strips
// the rest is cut into.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console_line/console_line_writer.h"
#include "fuzz/dropped_lines.h"
#include "fuzz/fuzz_support.h"
#include "imaging/bitmap_headers.h"
#include "imaging/ccitt_decoder.h"
#include "platform/runtime_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DroppedLines console;
    consoleOutputs().lstStatus = &console;
    if (size < 5)
        return 0;
    const int32_t width = (data[0] << 8 | data[1]) % 2400;
    const int32_t height = (data[2] << 8 | data[3]) % 2600;
    // The fifth byte n cuts the rest into n % 8 + 1 strips of equal size, the last taking what
    // is left over. An odd width makes the last strip claim more than the input holds, as a
    // strip cut off by the end of its file does.
    const std::string rest(reinterpret_cast<const char*>(data) + 5, size - 5);
    const size_t stripCount = data[4] % 8 + 1;
    const size_t stripSize = rest.size() / stripCount;
    std::vector<std::string> strips;
    for (size_t index = 0; index < stripCount; ++index)
        strips.push_back(index + 1 < stripCount ? rest.substr(index * stripSize, stripSize)
                                                : rest.substr(index * stripSize));
    const bool cutOff = width & 1;
    Group3Decoder decoder(width, height);
    const bool ok = decoder.DecodePage(strips.size(), [&](size_t index) -> std::string_view {
        check(index < strips.size());
        if (cutOff && index + 1 == strips.size())
            throw platform::RuntimeError(platform::kInputPastEndOfFile);
        return strips[index];
    });
    const std::string& rows = decoder.bitmapRows();

    const bool refused = width > Group3Decoder::kLongestLine || height > Group3Decoder::kMostLines;
    if (refused)
        check(!ok && rows.empty());
    else
        check(rows.size() == static_cast<size_t>(monoBitmapRowSize(width) * height));
    if (ok)
        check(!cutOff);
    return 0;
}
