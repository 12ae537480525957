/*
 * Builds uncompressed 8-bit grey and 1-bit bitmap headers as byte strings. Both share one writer
 * of the 14-byte file header and 40-byte information header, sized by the padded row helpers; the
 * mono header carries its two palette entries, while the grey palette is built apart.
 */
#include "imaging/bitmap_headers.h"

#include <limits>

#include "platform/runtime_error.h"

namespace {

// 54 header bytes plus 256 four-byte palette entries put the grey pixels at 1078; two entries put
// the mono pixels at 62.
constexpr int32_t kGreyHeaderSize = 54 + 256 * 4;
constexpr int32_t kMonoHeaderSize = 54 + 2 * 4;

// Lowest byte first: 1078 in 4 bytes gives 36 04 00 00 in hex.
void putLittleEndian(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i, value >>= 8)
        bytes += static_cast<char>(value & 0xFF);
}

// The file header and the information header of an uncompressed bitmap; the palette follows.
std::string fileAndInfoHeaders(int32_t width, int32_t height, int bitsPerPixel, int32_t headerSize,
                               int64_t imageSize) {
    std::string header = "BM";
    putLittleEndian(header, static_cast<uint32_t>(headerSize + imageSize), 4);
    putLittleEndian(header, 0, 2);
    putLittleEndian(header, 0, 2);
    putLittleEndian(header, static_cast<uint32_t>(headerSize), 4);
    putLittleEndian(header, 40, 4);
    putLittleEndian(header, static_cast<uint32_t>(width), 4);
    putLittleEndian(header, static_cast<uint32_t>(height), 4);
    putLittleEndian(header, 1, 2); // planes
    putLittleEndian(header, static_cast<uint32_t>(bitsPerPixel), 2);
    putLittleEndian(header, 0, 4); // no compression
    putLittleEndian(header, static_cast<uint32_t>(imageSize), 4);
    putLittleEndian(header, 0, 4); // horizontal and vertical resolution
    putLittleEndian(header, 0, 4);
    putLittleEndian(header, 0, 4); // colours used and important
    putLittleEndian(header, 0, 4);
    return header;
}

} // namespace

int64_t greyBitmapRowSize(int64_t width) { return (width + 3) / 4 * 4; }

std::string BmpHeader(int32_t width, int32_t height) {
    const int64_t imageSize = greyBitmapRowSize(width) * height;
    // Checked in 64 bits, before the header's 32-bit casts could wrap the size.
    if (imageSize + kGreyHeaderSize > std::numeric_limits<int32_t>::max())
        throw platform::RuntimeError(platform::kOverflow);
    return fileAndInfoHeaders(width, height, 8, kGreyHeaderSize, imageSize);
}

std::string GreyPalette() {
    std::string palette;
    for (int i = 0; i < 256; ++i)
        palette += {static_cast<char>(i), static_cast<char>(i), static_cast<char>(i), '\0'};
    return palette;
}

// Bits rounded up to whole 32-bit words: width 33 needs 2 words, 8 bytes.
int64_t monoBitmapRowSize(int64_t width) { return (width + 31) / 32 * 4; }

std::string MonoBmpHeader(int32_t width, int32_t height) {
    const int64_t imageSize = monoBitmapRowSize(width) * height;
    std::string header = fileAndInfoHeaders(width, height, 1, kMonoHeaderSize, imageSize);
    // Each entry is blue, green, red and a zero byte.
    putLittleEndian(header, 0x000000, 4);  // palette: black
    putLittleEndian(header, 0xFFFFFF, 4);  // white
    return header;
}
