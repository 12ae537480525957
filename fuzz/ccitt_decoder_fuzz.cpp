// Fuzz target for the Group 3 decoder: the first four bytes give the page's width and height
// (as 16-bit numbers, folded to a little beyond what the decoder takes), the rest is the strip.
#include <cstdint>
#include <string>

#include "imaging/bitmap_headers.h"
#include "imaging/ccitt_decoder.h"
#include "platform/runtime_error.h"
#include "script/console_line_writer.h"

namespace {

void check(bool holds) {
    if (!holds)
        __builtin_trap();
}

// Console lines are taken and dropped.
class DroppedLines : public StatusList {
public:
    void AddItem(const std::string&) override { ++count_; }
    int ListCount() const override { return count_; }
    void SetListIndex(int) override {}
    void RemoveItem(int) override { --count_; }
    void Refresh() override {}
    void Clear() override { count_ = 0; }
    std::string List(int) const override { return std::string(); }

private:
    int count_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DroppedLines console;
    consoleOutputs().lstStatus = &console;
    if (size < 4)
        return 0;
    const int32_t width = (data[0] << 8 | data[1]) % 2400;
    const int32_t height = (data[2] << 8 | data[3]) % 2600;
    const std::string strip(reinterpret_cast<const char*>(data) + 4, size - 4);
    // An odd width claims one byte more than the strip holds, as a strip cut off by the end of
    // its file does.
    const int64_t claimed = static_cast<int64_t>(strip.size()) + (width & 1);
    size_t next = 0;
    Group3Decoder decoder(width, height, claimed, [&] {
        if (next >= strip.size())
            throw platform::RuntimeError(platform::kInputPastEndOfFile);
        return static_cast<uint8_t>(strip[next++]);
    });
    const bool ok = decoder.DecodePage();
    const std::string rows = decoder.bitmapRows();

    const bool refused = width / 8 > Group3Decoder::kMostRowBytes || height > Group3Decoder::kMostRows;
    if (refused)
        check(!ok && rows.empty());
    else
        check(rows.size() == static_cast<size_t>(monoBitmapRowSize(width) * height));
    check(next <= strip.size());
    return 0;
}
